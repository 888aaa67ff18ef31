#pragma once
#include <QString>

// The program's version as the build gave it: four decimal numbers joined by points
// (major.minor.release.build), or empty when the build carries no such version.
QString BuildVersion();

// The main window's caption: "Tabulon v" and the version, or "No build information
// available" when there is none.
QString ApplicationCaption();
