/*
 * Tests how the PostgreSQL connection runs transactions: auto-commit, manual commit and rollback,
 * savepoints, and recovery after a failed statement. It also covers ExecuteAndCommit,
 * multi-statement texts and statements of a closed connection. PgTransactions gives each test its
 * own table, named after the test, and a second connection, other, whose counts show only
 * committed rows.
 */
#include "PgTestSupport.h"

namespace {

using pgtest::PgTest;

class PgTransactions : public PgTest {
protected:
    // Runs after the base SetUp, which provides db and Database(); naming the table after the test
    // keeps tests from sharing one.
    void SetUp() override {
        PgTest::SetUp();
        table = "tx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        db->Execute("CREATE TABLE " + table + " (k int PRIMARY KEY)");
        other = pgtest::Open(Database());
    }
    // Counts through the second connection, so rows not yet committed on db are not included.
    int64_t CountSeenByOthers() { return pgtest::Scalar(*other, "SELECT count(*) FROM " + table).GetInteger(); }
    void Insert(int k) { db->Execute("INSERT INTO " + table + " VALUES (" + std::to_string(k) + ")"); }

    std::string table;
    std::unique_ptr<drivers::Connection> other;
};

TEST_F(PgTransactions, AutoCommitCommitsEveryStatement) {
    EXPECT_TRUE(db->AutoCommit());
    Insert(1);
    EXPECT_EQ(CountSeenByOthers(), 1);
}

TEST_F(PgTransactions, ManualModeBeginsLazilyAndCommitsOrRollsBack) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Prepare("INSERT INTO " + table + " VALUES ($1)")->Execute({int64_t{2}});
    // Neither the plain nor the prepared insert is visible to the other connection before Commit.
    EXPECT_EQ(CountSeenByOthers(), 0);
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 2);

    Insert(3);  // a new transaction after the commit
    db->Rollback();
    // Only row 3 was rolled back, so the count stays at 2.
    EXPECT_EQ(CountSeenByOthers(), 2);

    Insert(4);
    db->SetAutoCommit(true);  // ends the open transaction by committing it
    EXPECT_EQ(CountSeenByOthers(), 3);
}

TEST_F(PgTransactions, SavepointsUndoPartOfTheTransaction) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint("before_two");
    Insert(2);
    // Undoes only row 2; releasing before_three later keeps row 3 in the transaction.
    db->RollbackToSavepoint("before_two");
    db->Savepoint("before_three");
    Insert(3);
    db->ReleaseSavepoint("before_three");
    db->Commit();
    EXPECT_EQ(pgtest::Rows(*other, "SELECT k FROM " + table + " ORDER BY k"),
              (std::vector<std::vector<TVariant>>{{int64_t{1}}, {int64_t{3}}}));
}

TEST_F(PgTransactions, FailedStatementInTransactionCommitsNothing) {
    db->SetAutoCommit(false);
    Insert(1);
    // The duplicate key aborts the transaction on the server.
    EXPECT_THROW(Insert(1), drivers::DriverError);
    // the server has aborted the transaction: a commit must not report success
    try {
        db->Commit();
        FAIL() << "commit of an aborted transaction succeeded";
    } catch (const drivers::DriverError& e) {
        // The commit is refused with the aborted-transaction code, the one PgContract gives as
        // abortedTransactionCode, and row 1 is lost with it.
        EXPECT_EQ(e.Code(), "25P02");
    }
    EXPECT_EQ(CountSeenByOthers(), 0);
    Insert(2);  // usable again
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 1);
}

TEST_F(PgTransactions, FailedStatementInTransactionIsUndoneByRollback) {
    db->SetAutoCommit(false);
    Insert(1);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES ($1)");
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);
    insert.reset();  // freed while the transaction refuses every statement
    // Rollback makes the connection usable again, so only row 5 is committed.
    db->Rollback();
    Insert(5);
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 1);
}

TEST_F(PgTransactions, ExecuteAndCommitCommitsTheRowAndEarlierWork) {
    db->SetAutoCommit(false);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES ($1)");
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{1}}), 1);  // alone in its transaction
    EXPECT_EQ(CountSeenByOthers(), 1);
    Insert(2);
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{3}}), 1);  // takes the open transaction along
    EXPECT_EQ(CountSeenByOthers(), 3);

    Insert(4);
    try {
        // The failure commits neither row 1 nor the pending row 4; after the Rollback, key 4 is
        // free for the next ExecuteAndCommit.
        insert->ExecuteAndCommit({int64_t{1}});
        FAIL() << "a duplicate key was committed";
    } catch (const drivers::DriverError& e) {
        EXPECT_EQ(e.Code(), "23505");
    }
    EXPECT_EQ(CountSeenByOthers(), 3);  // neither the failed row nor the work before it
    db->Rollback();
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{4}}), 1);
    EXPECT_EQ(CountSeenByOthers(), 4);
}

// A copy run in one transaction sets a savepoint around every row and undoes a failing
// row alone; the driver sends that transaction control along with the next statement.
TEST_F(PgTransactions, SavepointPerRowKeepsGoodRowsAndUndoesFailingOnes) {
    db->SetAutoCommit(false);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES ($1)");
    std::vector<std::string> failures;
    // Keys 1 and 3 come twice; each second attempt fails with 23505 and is rolled back to its
    // savepoint, so the loop goes on and four distinct rows remain.
    for (int64_t k : {1, 2, 1, 3, 3, 4}) {
        db->Savepoint("row");
        try {
            insert->Execute({k});
            db->ReleaseSavepoint("row");
        } catch (const drivers::DriverError& e) {
            failures.push_back(e.Code());
            // Rolling back to a savepoint keeps it, so it is released as well before the next
            // row's Savepoint reuses the name.
            db->RollbackToSavepoint("row");
            db->ReleaseSavepoint("row");
        }
    }
    EXPECT_EQ(failures, (std::vector<std::string>{"23505", "23505"}));
    EXPECT_EQ(CountSeenByOthers(), 0);
    db->Commit();
    EXPECT_EQ(pgtest::Rows(*other, "SELECT k FROM " + table + " ORDER BY k"),
              (std::vector<std::vector<TVariant>>{{int64_t{1}}, {int64_t{2}}, {int64_t{3}}, {int64_t{4}}}));
}

TEST_F(PgTransactions, TransactionControlWithNothingBetweenChangesNothing) {
    db->SetAutoCommit(false);
    db->Savepoint("unused");
    db->RollbackToSavepoint("unused");
    db->ReleaseSavepoint("unused");
    db->Commit();
    db->Savepoint("unused");
    db->Rollback();
    // Rolling back to a name never set fails; the Rollback after it clears the failed transaction
    // so that the insert works.
    EXPECT_THROW(db->RollbackToSavepoint("never_set"), drivers::DriverError);
    db->Rollback();
    Insert(1);
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 1);
}

TEST_F(PgTransactions, FailingMultiRowStatementStoresNoRow) {
    // In auto-commit the multi-row insert is one statement, so the duplicate third row undoes the
    // first two.
    EXPECT_THROW(db->Execute("INSERT INTO " + table + " VALUES (1), (2), (1)"), drivers::DriverError);
    EXPECT_EQ(CountSeenByOthers(), 0);
    Insert(7);  // auto-commit mode: the next statement works
    EXPECT_EQ(CountSeenByOthers(), 1);
}

TEST_F(PgTransactions, ScriptGivesTheLastStatementsResult) {
    auto result = db->Execute("INSERT INTO " + table + " VALUES (1); INSERT INTO " + table +
                              " VALUES (2); SELECT k * 10 AS k10 FROM " + table + " ORDER BY k");
    // Only the last statement's result comes back: the SELECT's single column with k times 10 for
    // rows 1 and 2.
    ASSERT_EQ(result->Columns().size(), 1u);
    std::vector<TVariant> row;
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{10}));
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{20}));
    EXPECT_FALSE(result->Next(row));

    db->Execute("UPDATE " + table + " SET k = k + 100; DELETE FROM " + table + " WHERE k = 101");
    // RowsAffected reports the text's last statement, the DELETE of key 101, not the UPDATE of two
    // rows.
    EXPECT_EQ(db->RowsAffected(), 1);
    // A statement without a result set gives a result with no columns, and deleting nothing leaves
    // 0 affected.
    EXPECT_TRUE(db->Execute("DELETE FROM " + table + " WHERE k = 0")->Columns().empty());
    EXPECT_EQ(db->RowsAffected(), 0);
}

TEST_F(PgTransactions, StatementOfAClosedConnectionFailsCleanly) {
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES ($1)");
    db->Close();
    EXPECT_FALSE(db->IsOpen());
    // Closing the connection leaves the prepared statement unusable.
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);
    EXPECT_THROW(db->Execute("SELECT 1"), drivers::DriverError);
    db->Open(pgtest::Params(Database()));
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);  // belongs to the old session
    // The reopened connection itself runs statements normally.
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT 1"), TVariant(int64_t{1}));
}

}  // namespace
