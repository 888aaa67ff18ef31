/*
 * On Windows, returns the SQLite library beside the test executable; elsewhere, the path
 * configured at build time.
 */
#include "SqliteLibraryFile.h"

#include <filesystem>

#include "sys/FileSystem.h"

namespace testsupport {

std::string SqliteLibraryFile() {
#ifdef _WIN32
    return (std::filesystem::u8path(sys::ExecutablePath()).parent_path() / "sqlite3.dll").string();
#else
    return TABULON_TEST_SQLITE_LIBRARY;
#endif
}

}  // namespace testsupport
