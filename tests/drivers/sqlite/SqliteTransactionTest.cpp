// A transaction begins with the first statement that writes: reading locks nobody out.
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

    TempDatabase db_;
    std::unique_ptr<drivers::Connection> writer_;
    std::unique_ptr<drivers::Connection> reader_;
};

TEST_F(SqliteTransactions, ReadingDoesNotLockOtherWritersOut) {
    writer_->SetAutoCommit(false);
    EXPECT_EQ(ScalarOf(*writer_, "SELECT count(*) FROM t"), TVariant(int64_t{0}));
    // Had the read begun a transaction, its lock would make this commit fail as busy.
    reader_->Execute("INSERT INTO t VALUES (7)");
    writer_->Execute("INSERT INTO t VALUES (8)");
    writer_->Rollback();
    EXPECT_EQ(ScalarOf(*writer_, "SELECT group_concat(n) FROM t"), TVariant("7"));
}

}  // namespace
