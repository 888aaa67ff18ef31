/*
 * Tests transaction handling against the MyTransactions fixture. Each test writes through db and
 * judges the outcome by the count a second connection sees, and that count includes committed rows
 * only.
 */
#include "MyTransactionsFixture.h"

namespace {

using mytest::MyTransactions;

TEST_F(MyTransactions, AutoCommitCommitsEveryStatement) {
    EXPECT_TRUE(db->AutoCommit());
    Insert(1);
    EXPECT_EQ(CountSeenByOthers(), 1);
}

// With auto-commit off, both the text INSERT and the prepared one join one lazily begun
// transaction. Neither row is visible to the other connection until Commit.
TEST_F(MyTransactions, ManualModeBeginsLazilyAndCommitsOrRollsBack) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Prepare("INSERT INTO " + table + " VALUES (?)")->Execute({int64_t{2}});
    EXPECT_EQ(CountSeenByOthers(), 0);
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 2);

    Insert(3);  // a new transaction after the commit
    db->Rollback();
    EXPECT_EQ(CountSeenByOthers(), 2);

    Insert(4);
    db->SetAutoCommit(true);  // ends the open transaction by committing it
    EXPECT_EQ(CountSeenByOthers(), 3);
}

// Manual mode set before Close must still hold on the reopened session, so the insert stays
// uncommitted (count 0). The Rollback then discards it.
TEST_F(MyTransactions, ManualModeSurvivesReopening) {
    db->SetAutoCommit(false);
    db->Close();
    db->Open(mytest::Params(Database()));
    Insert(1);
    EXPECT_EQ(CountSeenByOthers(), 0);
    db->Rollback();
}

// Row 2 is undone by the rollback to before_two. Row 3 survives because releasing a savepoint
// keeps its work, which leaves keys 1 and 3.
TEST_F(MyTransactions, SavepointsUndoPartOfTheTransaction) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint("before_two");
    Insert(2);
    db->RollbackToSavepoint("before_two");
    db->Savepoint("before_three");
    Insert(3);
    db->ReleaseSavepoint("before_three");
    db->Commit();
    EXPECT_EQ(mytest::Rows(*other, "SELECT k FROM " + table + " ORDER BY k"),
              (std::vector<std::vector<TVariant>>{{int64_t{1}}, {int64_t{3}}}));
}

// The prepared insert of duplicate key 1 fails, but earlier row 1 stays uncommitted (count 0)
// until Rollback discards it. The session remains usable, and row 5 commits alone.
TEST_F(MyTransactions, FailedStatementInTransactionIsUndoneByRollback) {
    db->SetAutoCommit(false);
    Insert(1);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES (?)");
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);
    EXPECT_EQ(CountSeenByOthers(), 0);
    db->Rollback();
    Insert(5);
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 1);
}

// In auto-commit mode, the INSERT refused at its third row stores neither of the first two rows on
// InnoDB. A later statement still runs and commits.
TEST_F(MyTransactions, FailingMultiRowStatementStoresNoRow) {
    EXPECT_THROW(db->Execute("INSERT INTO " + table + " VALUES (1), (2), (1)"), drivers::DriverError);
    EXPECT_EQ(CountSeenByOthers(), 0);
    Insert(7);
    EXPECT_EQ(CountSeenByOthers(), 1);
}

// Only the last statement's result set is returned: k * 10 over keys 1 and 2 gives 10 and 20.
TEST_F(MyTransactions, ScriptGivesTheLastStatementsResult) {
    auto result = db->Execute("INSERT INTO " + table + " VALUES (1); INSERT INTO " + table +
                              " VALUES (2); SELECT k * 10 AS k10 FROM " + table + " ORDER BY k");
    ASSERT_EQ(result->Columns().size(), 1u);
    EXPECT_EQ(result->Columns()[0].name, "k10");
    std::vector<TVariant> row;
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{10}));
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{20}));
    EXPECT_FALSE(result->Next(row));

    // RowsAffected reports the last statement of the script. After the update the keys are 101 and
    // 102, so the DELETE removes 1 row.
    db->Execute("UPDATE " + table + " SET k = k + 100; DELETE FROM " + table + " WHERE k = 101");
    EXPECT_EQ(db->RowsAffected(), 1);
    // an UPDATE counts the rows it matched, also when no value changes
    EXPECT_TRUE(db->Execute("UPDATE " + table + " SET k = k")->Columns().empty());
    EXPECT_EQ(db->RowsAffected(), 1);
}

// The first INSERT commits at once in auto-commit mode before the SELECT fails. The third
// statement never runs, so the other connection sees exactly one row.
TEST_F(MyTransactions, ScriptStopsAtItsFailingStatementAndLeavesTheConnectionUsable) {
    EXPECT_THROW(db->Execute("INSERT INTO " + table + " VALUES (1); SELECT * FROM no_such_table; INSERT INTO " +
                             table + " VALUES (2)"),
                 drivers::DriverError);
    EXPECT_EQ(CountSeenByOthers(), 1);
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 'usable'"), TVariant("usable"));
}

TEST_F(MyTransactions, StatementOfAClosedConnectionFailsCleanly) {
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES (?)");
    db->Close();
    EXPECT_FALSE(db->IsOpen());
    // Once the connection is closed, both a prepared statement and a direct Execute must throw
    // DriverError.
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);
    EXPECT_THROW(db->Execute("SELECT 1"), drivers::DriverError);
    db->Open(mytest::Params(Database()));
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);  // belongs to the old session
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 1"), TVariant(int64_t{1}));
}

}  // namespace
