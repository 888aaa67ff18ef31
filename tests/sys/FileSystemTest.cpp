/*
 * Checks the sys file helpers with names outside the ANSI code page, each test in its own
 * ScratchFolder. The tests cover write, replace, read and remove of one file; TempDirectory
 * following TMP or TMPDIR; and AbsolutePath resolving against the current folder. The tests that
 * change the environment or the current folder put them back before any assertion, so a failure
 * leaves the process as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "sys/FileSystem.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

using Files = ScratchFolder;

TEST_F(Files, NamesOutsideTheAnsiCodePageAreWrittenReadAndReplaced) {
    fs::create_directories(Path(kForeignName));
    const std::string file = Utf8(Path(kForeignName) / fs::u8path(kForeignName + ".dtc"));

    // The second write must replace the first file's content, not append to it.
    sys::WriteFileAtomically(file, "first", true);
    sys::WriteFileAtomically(file, "second", true);
    EXPECT_TRUE(sys::FileExists(file));
    EXPECT_EQ(sys::ReadFile(file), "second");
    // Exactly one entry after two writes: replacing left no temporary sibling file behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Path(kForeignName))) ++entries;
    EXPECT_EQ(entries, 1) << "a sibling was left behind";

    sys::RemoveFile(file);
    EXPECT_FALSE(sys::FileExists(file));
    // The error text must carry the path exactly as it was given, in UTF-8.
    try {
        sys::ReadFile(file);
        FAIL() << "read a removed file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
}

// The recent-connections file lives there, so a user whose name the ANSI code page
// cannot spell must still get their own folder, whole.
TEST_F(Files, TheTemporaryFolderIsTheUsersOwnWhateverItsName) {
    const fs::path folder = Path(kForeignName);
    fs::create_directories(folder);
    const std::string found = [&] {
#ifdef _WIN32
        // GetEnvironmentVariableW returns 0 when TMP is unset and a size above MAX_PATH when the
        // buffer is too small. In both cases the restore passes nullptr, which removes TMP.
        wchar_t saved[MAX_PATH + 1];
        const DWORD length = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1);
        SetEnvironmentVariableW(L"TMP", folder.c_str());
        const std::string dir = sys::TempDirectory();
        SetEnvironmentVariableW(L"TMP", length > 0 && length <= MAX_PATH ? saved : nullptr);
#else
        // Copied before setenv, since the pointer getenv returned need not stay valid once the
        // variable changes.
        const char* old = std::getenv("TMPDIR");
        const std::string saved = old ? old : "";
        setenv("TMPDIR", folder.c_str(), 1);
        const std::string dir = sys::TempDirectory();
        old ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
#endif
        return dir;
    }();
    ASSERT_FALSE(found.empty());
    // TempDirectory ends in a separator, so parent_path of "<folder>/" is the folder itself.
    // equivalent compares the actual files, not the spelling.
    EXPECT_TRUE(found.back() == '/' || found.back() == '\\') << found;
    EXPECT_TRUE(fs::equivalent(fs::u8path(found).parent_path(), folder)) << found;
}

TEST_F(Files, AbsolutePathNamesTheFileMeantNow) {
    fs::create_directories(Path(kForeignName));
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    // Resolved while the current folder is folder_. The "name/../name" detour must collapse,
    // matching the lexically normalised expected path.
    const std::string absolute = sys::AbsolutePath(kForeignName + "/../" + kForeignName + "/client.dll");
    fs::current_path(before);
    EXPECT_EQ(fs::u8path(absolute), (folder_ / fs::u8path(kForeignName) / "client.dll").lexically_normal());
    EXPECT_TRUE(fs::u8path(absolute).is_absolute());
}

}  // namespace
