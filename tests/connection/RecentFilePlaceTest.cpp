// Where the recent-connections file is kept, and which files are read. Where all users
// share the temporary folder, anyone could plant a file there (its scrambling key is no
// secret) or block its replacement, so the file lives in a folder of the user's own and
// a file someone else could have made or changed is never loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "QdDbType.h"
#include "QdFileNames.h"
#include "sys/FileSystem.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

class RecentFilePlace : public ::testing::Test {
protected:
    // Random number plus test name, and owner-only permissions, as a folder the program saves into
    // must have.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tabulon-place-" + std::to_string(std::random_device{}()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::permissions(dir_, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Add takes over the unique_ptr, so the list owns the entry.
    static std::unique_ptr<TQdDbConnectionInfo> Entry(const std::string& server) {
        auto info = std::make_unique<TQdDbConnectionInfo>(false);
        info->SetDbType(dtPostgreSql);
        info->SetServer(server);
        info->SetPort(5432);
        return info;
    }
    // A list of one entry written to `file` as the program writes it.
    static void SaveOne(const std::string& file, const std::string& server) {
        TQdDbConnectionInfos list;
        list.Add(Entry(server));
        list.SaveToFile(file);
    }

    fs::path dir_;
};

TEST_F(RecentFilePlace, TheFileNameFollowsTheTemporaryFolderAndKeepsItsName) {
    const std::string name = "connection_recent_file_tests.dtc";
    // Only the file's name is the same on every platform; its folder depends on the system.
    EXPECT_EQ(ExtractFileName(RecentConnectionsFileName()), name);
    // EarlierRecentConnectionsFileName puts the file directly in the shared temporary folder.
    EXPECT_EQ(EarlierRecentConnectionsFileName(), sys::TempDirectory() + name);
#ifdef _WIN32
    // The user's temporary folder is the user's own there: the file stays where it was.
    EXPECT_EQ(RecentConnectionsFileName(), EarlierRecentConnectionsFileName());
#else
    // Elsewhere the file goes in a subfolder named after the effective user id, so users sharing
    // the temporary folder each get their own.
    const std::string own = "connection_recent_file_tests-" + std::to_string(::geteuid());
    EXPECT_EQ(RecentConnectionsFileName(), sys::TempDirectory() + own + "/" + name);

    // TMPDIR is restored afterwards so later tests see the same environment; when it was unset it
    // is unset again rather than set to empty.
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    ::setenv("TMPDIR", dir_.c_str(), 1);
    // The name is worked out at each call, so it follows a TMPDIR changed while running.
    const std::string followed = RecentConnectionsFileName();
    saved ? ::setenv("TMPDIR", before.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(followed, (dir_ / own / name).string());
#endif
}

TEST_F(RecentFilePlace, SavingMakesAMissingFolderForTheUserAlone) {
    const fs::path folder = dir_ / "own";
    const std::string file = (folder / "recent.dtc").string();
    SaveOne(file, "h");

    TQdDbConnectionInfos loaded;
    // LoadFromFile returns true when it read the file.
    EXPECT_TRUE(loaded.LoadFromFile(file, false));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Items(0).Server(), "h");
#ifndef _WIN32
    // The folder is made with owner rwx only, and the file with owner read and write only.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

#ifndef _WIN32

// Tests run as root can hand a file to another user; others leave that case out.
bool GiveToAnotherUser(const fs::path& path) { return ::geteuid() == 0 && ::lchown(path.c_str(), 65534, 65534) == 0; }

TEST_F(RecentFilePlace, RefusesToSaveIntoAFolderThatIsNotTheUsersOwn) {
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directory(elsewhere);
    struct Case {
        const char* what;
        void (*make)(const fs::path& place, const fs::path& elsewhere);
        const char* reason;
    };
    // Each case puts something other than a folder of the user's own at the place, and the exact
    // error text, naming the folder and its reason, is checked.
    const Case cases[] = {
        {"a link to a folder", [](const fs::path& p, const fs::path& e) { fs::create_directory_symlink(e, p); },
         "it is a link"},
        {"a folder others may write to",
         [](const fs::path& p, const fs::path&) {
             fs::create_directory(p);
             // perms::all lets group and others write, which the save must refuse.
             fs::permissions(p, fs::perms::all);
         },
         "other users may write to it"},
        {"a folder its group may write to",
         [](const fs::path& p, const fs::path&) {
             fs::create_directory(p);
             fs::permissions(p, fs::perms::owner_all | fs::perms::group_all);
         },
         "other users may write to it"},
        {"a file in its place", [](const fs::path& p, const fs::path&) { std::ofstream(p).put('x'); },
         "it is not a folder"},
        {"another user's folder",
         [](const fs::path& p, const fs::path&) {
             fs::create_directory(p);
             fs::permissions(p, fs::perms::owner_all);
             // Without root the folder cannot be handed over, so it is removed and the case is
             // skipped below.
             if (!GiveToAnotherUser(p)) fs::remove(p);
         },
         "it belongs to another user"},
    };
    int place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / ("place" + std::to_string(place++));
        c.make(folder, elsewhere);
        // symlink_status looks at the link itself, so a link counts as present whatever it points
        // to.
        if (!fs::exists(fs::symlink_status(folder)))
            continue;  // another user's folder, where the tests may not make one
        try {
            SaveOne((folder / "recent.dtc").string(), "h");
            ADD_FAILURE() << "the file was saved";
        } catch (const std::runtime_error& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "the folder \"" + folder.string() + "\" is not the user's own: " + c.reason);
        }
    }
    // Nothing was written through the link into the folder it points to.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(RecentFilePlace, LoadsNoFileThatIsNotTheUsersOwn) {
    const std::string own = (dir_ / "own.dtc").string();
    SaveOne(own, "planted");
    struct Case {
        const char* what;
        void (*make)(const std::string& path, const std::string& own);
    };
    // Each case makes something a load must refuse: a link, a file group or others may write, a
    // FIFO (whose opening for reading would wait for a writer), a folder, or a file of another
    // user.
    const Case cases[] = {
        {"a link to the user's own file", [](const std::string& p, const std::string& o) { fs::create_symlink(o, p); }},
        {"a file others may write to",
         [](const std::string& p, const std::string& o) {
             fs::copy_file(o, p);
             fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
         }},
        {"a file its group may write to",
         [](const std::string& p, const std::string& o) {
             fs::copy_file(o, p);
             fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
         }},
        {"a pipe, which must not hold the reader",
         [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
        {"a folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
        {"another user's file",
         [](const std::string& p, const std::string& o) {
             fs::copy_file(o, p);
             if (!GiveToAnotherUser(p)) fs::remove(p);
         }},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir_ / ("recent" + std::to_string(file++) + ".dtc")).string();
        c.make(path, own);
        if (!fs::exists(fs::symlink_status(path))) continue;  // another user's file, which the tests may not make
        TQdDbConnectionInfos list;
        list.Add(Entry("kept"));
        // A refused file returns false and leaves the list's one entry, where a readable file
        // would replace it.
        EXPECT_FALSE(list.LoadFromFile(path, false));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0).Server(), "kept");
    }
    TQdDbConnectionInfos list;
    // The user's own file still loads, so each refusal above comes from that case's change.
    EXPECT_TRUE(list.LoadFromFile(own, false));
    EXPECT_EQ(list.Count(), 1);
}

#endif

}  // namespace
