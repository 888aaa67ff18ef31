#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QdDbType.h"
#include "SqliteFiles.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

// The SQLite client library at a path of its own, as a user would pick it.
const char* const kSqliteLibrary = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";

class ConnectionOnSqlite : public SqliteFiles, public ::testing::WithParamInterface<TQdDatabaseEngineType> {
protected:
    void SetUp() override
    {
        SqliteFiles::SetUp();
        path_ = PathOf("shop.db");
        MakeItems(path_, 1);
        info_ = Describe(path_, GetParam());
    }

    std::string path_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

TEST_P(ConnectionOnSqlite, RollbackUndoesAndCommitKeepsTheWork)
{
    info_->Open();
    EXPECT_TRUE(info_->Connected());
    info_->ExecuteDirect("INSERT INTO items VALUES (2, 'undone')");
    info_->Rollback();
    EXPECT_EQ(CommittedCount(path_), 1);

    info_->ExecuteDirect("INSERT INTO items VALUES (3, 'kept')");
    EXPECT_EQ(CommittedCount(path_), 1);  // nothing is committed by ExecuteDirect
    info_->Commit();
    EXPECT_EQ(CommittedCount(path_), 2);
    // The transaction stays usable after a commit.
    info_->ExecuteDirect("INSERT INTO items VALUES (4, 'undone')");
    info_->Rollback();
    EXPECT_EQ(CommittedCount(path_), 2);

    info_->Close();
    EXPECT_FALSE(info_->Connected());
    EXPECT_EQ(info_->Schema(), "shop.db");
}

TEST_P(ConnectionOnSqlite, MissingDatabaseFileRaisesTheClientsMessageAndLeavesTheDescriptionUsable)
{
    info_->SetDatabase(PathOf("missing.db"));
    try {
        info_->Open();
        FAIL() << "a missing database file opened";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(info_->Connected());
    info_->SetDatabase(path_);
    info_->Open();
    EXPECT_TRUE(info_->Connected());
}

TEST_P(ConnectionOnSqlite, WrongClientLibraryRaisesTheLoadersMessageAndLeavesTheDescriptionUsable)
{
    info_->SetLibraryLocation("/etc/hostname");
    try {
        info_->Open();
        FAIL() << "a text file loaded as the client library";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/etc/hostname"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(info_->Connected());
    info_->SetLibraryLocation(kSqliteLibrary);
    info_->Open();
    EXPECT_TRUE(info_->Connected());
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ConnectionOnSqlite, ::testing::Values(deSqlDB, deZeos),
                         [](const auto& info) { return std::string(info.param == deSqlDB ? "SqlDb" : "Zeos"); });

}  // namespace
