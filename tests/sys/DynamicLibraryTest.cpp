#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "SqliteLibraryFile.h"
#include "sys/DynamicLibrary.h"

namespace fs = std::filesystem;

namespace {

class LibraryLoading : public ScratchFolder {
protected:
    // A copy of a real library under a name no system folder has.
    fs::path Planted(const std::string& folder) {
        fs::create_directories(Path(folder));
        const fs::path copy = Path(folder) / "tabulon-planted-client.dll";
        fs::copy_file(fs::u8path(testsupport::SqliteLibraryFile()), copy);
        return copy;
    }
};

// What a bare default name finds decides which code runs: a library of that name left in
// the current folder (say, beside a document the user opened) must not be it.
TEST_F(LibraryLoading, ABareNameIsNotLookedForInTheCurrentFolder) {
    const fs::path planted = Planted("documents");
    const fs::path before = fs::current_path();
    fs::current_path(planted.parent_path());
    std::string failure;
    try {
        sys::DynamicLibrary library(Utf8(planted.filename()));
    } catch (const sys::LibraryLoadError& e) {
        failure = e.what();
    }
    sys::DynamicLibrary byPath(Utf8(fs::path(".") / planted.filename()));
    fs::current_path(before);

    EXPECT_NE(failure.find("\"tabulon-planted-client.dll\""), std::string::npos) << "loaded from the current folder";
    EXPECT_NE(byPath.FindSymbol("sqlite3_libversion"), nullptr);
}

TEST_F(LibraryLoading, APathOutsideTheAnsiCodePageLoadsThatFile) {
    const std::string path = Utf8(Planted(kForeignName));
    sys::DynamicLibrary library(path);
    EXPECT_EQ(library.Path(), path);
    EXPECT_NE(library.FindSymbol("sqlite3_libversion"), nullptr);
    EXPECT_EQ(library.FindSymbol("no_such_entry_point"), nullptr);
}

TEST_F(LibraryLoading, FailuresNameTheLibraryAsGiven) {
    const std::string missing = Utf8(Path(kForeignName) / "missing.dll");
    try {
        sys::DynamicLibrary library(missing);
        FAIL() << "loaded a library that does not exist";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot load library \"" + missing + "\": ", 0), 0u) << e.what();
    }
    sys::DynamicLibrary library(Utf8(Planted("lib")));
    EXPECT_THROW(library.RequireSymbol("no_such_entry_point"), sys::LibraryLoadError);
}

}  // namespace
