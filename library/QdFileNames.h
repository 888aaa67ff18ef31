#pragma once
#include <string>

// File-name parts as the user sees them, the same on every system: a path may use
// "\", "/" or a drive ":" as its separators, whatever system wrote it.

// What follows the last "\", "/" or ":" of `path`; the whole text when it has none.
std::string ExtractFileName(const std::string& path);

// The file name of `path` without its extension: "C:\data\shop.sqlite" gives "shop". A
// name whose only dot is its first character (".db") is all base.
std::string ExtractFileBaseName(const std::string& path);

// `path` with the extension of its file name (from its last "." on) replaced by
// `extension`, which carries its own dot; a name without extension gets it appended.
std::string ChangeFileExt(const std::string& path, const std::string& extension);
