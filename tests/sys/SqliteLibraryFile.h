#pragma once
#include <string>

namespace testsupport {

// The full path of an SQLite client library, standing for a library file the user picks:
// Debian's on Linux, the one beside the test programs on Windows.
std::string SqliteLibraryFile();

}  // namespace testsupport
