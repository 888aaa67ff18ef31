// Auto-commit by default; with it off a transaction begins with the first statement
// after Open, Commit or Rollback and ends only with Commit or Rollback.
#include <gtest/gtest.h>

#include "SqliteTestFiles.h"

namespace {

class SqliteTransactions : public ::testing::Test {
protected:
    void SetUp() override {
        writer_ = db_.Connect();
        writer_->Execute("CREATE TABLE t (n INTEGER PRIMARY KEY)");
        reader_ = db_.Connect();
    }

    // What another connection sees committed.
    int64_t Committed() { return ScalarOf(*reader_, "SELECT count(*) FROM t").GetInteger(); }

    TempDatabase db_;
    std::unique_ptr<drivers::Connection> writer_;
    std::unique_ptr<drivers::Connection> reader_;
};

TEST_F(SqliteTransactions, AutoCommitIsOnByDefault) {
    EXPECT_TRUE(writer_->AutoCommit());
    writer_->Execute("INSERT INTO t VALUES (1)");
    EXPECT_EQ(Committed(), 1);
    writer_->Rollback();  // nothing to undo
    EXPECT_EQ(Committed(), 1);
}

TEST_F(SqliteTransactions, CommitAndRollbackEndTheImplicitTransaction) {
    writer_->SetAutoCommit(false);
    writer_->Execute("INSERT INTO t VALUES (1)");
    auto insert = writer_->Prepare("INSERT INTO t VALUES (?)");
    insert->Execute({int64_t{2}});
    EXPECT_EQ(Committed(), 0);
    writer_->Commit();
    EXPECT_EQ(Committed(), 2);

    // The next statement begins a new transaction, which Rollback undoes alone.
    insert->Execute({int64_t{3}});
    writer_->Rollback();
    EXPECT_EQ(Committed(), 2);
    EXPECT_EQ(ScalarOf(*writer_, "SELECT count(*) FROM t"), TVariant(int64_t{2}));
    writer_->Commit();  // nothing pending: a no-op
}

TEST_F(SqliteTransactions, ReadingDoesNotLockOtherWritersOut) {
    writer_->SetAutoCommit(false);
    EXPECT_EQ(ScalarOf(*writer_, "SELECT count(*) FROM t"), TVariant(int64_t{0}));
    // Had the read begun a transaction, its lock would make this commit fail as busy.
    reader_->Execute("INSERT INTO t VALUES (7)");
    writer_->Execute("INSERT INTO t VALUES (8)");
    writer_->Rollback();
    EXPECT_EQ(ScalarOf(*writer_, "SELECT group_concat(n) FROM t"), TVariant("7"));
}

TEST_F(SqliteTransactions, FailedStatementKeepsEarlierWorkOfTheTransaction) {
    writer_->SetAutoCommit(false);
    writer_->Execute("INSERT INTO t VALUES (1)");
    EXPECT_THROW(writer_->Execute("INSERT INTO t VALUES (1)"), drivers::DriverError);
    writer_->Commit();
    EXPECT_EQ(Committed(), 1);
}

TEST_F(SqliteTransactions, SavepointsUndoPartOfTheTransaction) {
    writer_->SetAutoCommit(false);
    writer_->Execute("INSERT INTO t VALUES (1)");
    writer_->Savepoint("before_two");
    writer_->Execute("INSERT INTO t VALUES (2)");
    writer_->RollbackToSavepoint("before_two");
    writer_->ReleaseSavepoint("before_two");
    writer_->Execute("INSERT INTO t VALUES (3)");
    writer_->Commit();
    EXPECT_EQ(ScalarOf(*reader_, "SELECT group_concat(n) FROM t"), TVariant("1,3"));
}

TEST_F(SqliteTransactions, SwitchingAutoCommitOnCommitsAndCloseUndoes) {
    writer_->SetAutoCommit(false);
    writer_->Execute("INSERT INTO t VALUES (1)");
    writer_->SetAutoCommit(true);
    EXPECT_EQ(Committed(), 1);

    writer_->SetAutoCommit(false);
    auto insert = writer_->Prepare("INSERT INTO t VALUES (?)");
    insert->Execute({int64_t{2}});
    writer_->Close();  // the prepared statement still holds the handle
    EXPECT_EQ(Committed(), 1);
    EXPECT_NO_THROW(reader_->Execute("INSERT INTO t VALUES (5)"));  // no lock left behind
}

}  // namespace
