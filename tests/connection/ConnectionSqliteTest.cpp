/*
 * Runs each test twice, once through the deSqlDB engine and once through deZeos, against a
 * throwaway SQLite file made by the SqliteFiles fixture. Each test drives one TQdDbConnectionInfo
 * through Open, ExecuteDirect, Commit, Rollback and Close. CommittedCount reads the file apart
 * from that connection, so only committed rows are counted. The failure cases check that a bad
 * database path or client library raises the underlying message and leaves the same description
 * able to open once corrected.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "QdDbType.h"
#include "SqliteFiles.h"
#include "SqliteLibraryFile.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

class ConnectionOnSqlite : public SqliteFiles, public ::testing::WithParamInterface<TQdDatabaseEngineType> {
protected:
    void SetUp() override {
        SqliteFiles::SetUp();
        path_ = PathOf("shop.db");
        // The file starts with one committed row, so every count below is measured from 1.
        MakeItems(path_, 1);
        // Describe builds the description for this instance's engine without opening it, so each
        // test chooses when to connect.
        info_ = Describe(path_, GetParam());
    }

    std::string path_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

TEST_P(ConnectionOnSqlite, RollbackUndoesAndCommitKeepsTheWork) {
    info_->Open();
    EXPECT_TRUE(info_->Connected());
    info_->ExecuteDirect("INSERT INTO items VALUES (2, 'undone')");
    info_->Rollback();
    // Row 2 was rolled back, so only the row MakeItems wrote is still there.
    EXPECT_EQ(CommittedCount(path_), 1);

    info_->ExecuteDirect("INSERT INTO items VALUES (3, 'kept')");
    EXPECT_EQ(CommittedCount(path_), 1);  // nothing is committed by ExecuteDirect
    info_->Commit();
    EXPECT_EQ(CommittedCount(path_), 2);
    // The transaction stays usable after a commit.
    info_->ExecuteDirect("INSERT INTO items VALUES (4, 'undone')");
    // Row 4 is undone while row 3, committed before it, stays, leaving 2 rows.
    info_->Rollback();
    EXPECT_EQ(CommittedCount(path_), 2);

    info_->Close();
    EXPECT_FALSE(info_->Connected());
    // Schema gives the database file's name without its folder, and still does so after Close.
    EXPECT_EQ(info_->Schema(), "shop.db");
}

TEST_P(ConnectionOnSqlite, MissingDatabaseFileRaisesTheClientsMessageAndLeavesTheDescriptionUsable) {
    info_->SetDatabase(PathOf("missing.db"));
    try {
        info_->Open();
        FAIL() << "a missing database file opened";
    } catch (const std::exception& e) {
        // The text comes from the client library; only this fragment is checked, so both engines
        // pass.
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(info_->Connected());
    // Opening the same object again after pointing it at the real file shows the failed Open left
    // it reusable.
    info_->SetDatabase(path_);
    info_->Open();
    EXPECT_TRUE(info_->Connected());
}

TEST_P(ConnectionOnSqlite, WrongClientLibraryRaisesTheLoadersMessageAndLeavesTheDescriptionUsable) {
    const std::string notALibrary = PathOf("notes.dll");
    // A text file where the library should be, so the failure comes from loading the library, not
    // from the database.
    std::ofstream(notALibrary) << "just text";
    info_->SetLibraryLocation(notALibrary);
    try {
        info_->Open();
        FAIL() << "a text file loaded as the client library";
    } catch (const std::exception& e) {
        // The loader's message must name the path that was tried.
        EXPECT_NE(std::string(e.what()).find(notALibrary), std::string::npos) << e.what();
    }
    EXPECT_FALSE(info_->Connected());
    info_->SetLibraryLocation(testsupport::SqliteLibraryFile());
    info_->Open();
    EXPECT_TRUE(info_->Connected());
}

// A user's folders, and the database's own name, are often outside the ANSI code page.
TEST_P(ConnectionOnSqlite, ADatabaseNamedOutsideTheAnsiCodePageOpens) {
    const std::string name = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5-\xE6\x95\xB0\xE6\x8D\xAE";
    const std::string folder = dir_.string() + "/" + name;
    // u8path reads the string as UTF-8; a plain path built from a std::string would use the local
    // narrow encoding instead.
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    const std::string path = folder + "/" + name + ".db";
    MakeItems(path, 2);

    info_->SetDatabase(path);
    info_->Open();
    info_->ExecuteDirect("INSERT INTO items VALUES (3, 'third')");
    info_->Commit();
    info_->Close();
    // Three rows: the two MakeItems wrote plus the committed insert, read back through the
    // non-ASCII path.
    EXPECT_EQ(CommittedCount(path), 3);
    EXPECT_EQ(info_->Schema(), name + ".db");
}

// The name generator gives each instance a readable suffix, SqlDb or Zeos, in place of an index.
INSTANTIATE_TEST_SUITE_P(BothEngines, ConnectionOnSqlite, ::testing::Values(deSqlDB, deZeos),
                         [](const auto& info) { return std::string(info.param == deSqlDB ? "SqlDb" : "Zeos"); });

}  // namespace
