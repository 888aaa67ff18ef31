// Auto-commit, explicit transactions and savepoints; a failing statement leaves nothing.
#include <gtest/gtest.h>

#include "FirebirdTestDatabase.h"
#include "VariantPrinter.h"

namespace {

using firebirdtest::Access;

// Two connections to one new embedded database. writer creates the file while opening and owns the
// table; reader opens it plainly, so its counts reveal what writer has committed.
class FirebirdTransactions : public ::testing::Test {
protected:
    void SetUp() override {
        drivers::ConnectParams params =
            firebirdtest::Params(Access::Embedded, firebirdtest::NewDatabasePath(Access::Embedded, "tx"));
        drivers::ConnectParams creating = params;
        creating.properties.emplace_back("CreateNewDatabase", firebirdtest::CreateStatement(params));
        // The writer must open first: its CreateNewDatabase property makes the file that reader
        // then attaches to.
        writer->Open(creating);
        reader->Open(params);
        writer->Execute("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, v INTEGER)");
    }

    // Counted through the separate reader connection, so a row shows up here only once writer's
    // transaction is committed.
    int64_t CountSeenByReader() { return firebirdtest::Scalar(*reader, "SELECT COUNT(*) FROM t").GetInteger(); }

    std::unique_ptr<drivers::Connection> writer = drivers::firebird::CreateConnection();
    std::unique_ptr<drivers::Connection> reader = drivers::firebird::CreateConnection();
};

// Reader sees each row right after it is written, which shows that the plain Execute, the prepared
// Execute and the CREATE TABLE in SetUp each committed. The UPDATE touches both rows, so
// RowsAffected is 2.
TEST_F(FirebirdTransactions, AutoCommitCommitsEveryStatementAndDdl) {
    EXPECT_TRUE(writer->AutoCommit());
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    EXPECT_EQ(writer->RowsAffected(), 1);
    EXPECT_EQ(CountSeenByReader(), 1);
    writer->Prepare("INSERT INTO t VALUES (?, ?)")->Execute({int64_t{2}, int64_t{2}});
    EXPECT_EQ(CountSeenByReader(), 2);
    writer->Execute("UPDATE t SET v = v + 1");
    EXPECT_EQ(writer->RowsAffected(), 2);
}

// With auto-commit off, writer counts its own two rows while reader counts none. Rollback undoes
// both, and the prepared insert stays usable in the next transaction.
TEST_F(FirebirdTransactions, ManualModeKeepsOneTransactionToCommitOrRollback) {
    writer->SetAutoCommit(false);
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    auto insert = writer->Prepare("INSERT INTO t VALUES (?, ?)");
    insert->Execute({int64_t{2}, int64_t{2}});
    EXPECT_EQ(firebirdtest::Scalar(*writer, "SELECT COUNT(*) FROM t"), TVariant(int64_t{2}));
    EXPECT_EQ(CountSeenByReader(), 0);
    writer->Rollback();
    EXPECT_EQ(firebirdtest::Scalar(*writer, "SELECT COUNT(*) FROM t"), TVariant(int64_t{0}));

    insert->Execute({int64_t{3}, int64_t{3}});
    writer->Commit();
    EXPECT_EQ(CountSeenByReader(), 1);

    // Switching auto-commit back on commits what is pending.
    insert->Execute({int64_t{4}, int64_t{4}});
    // Row 4 was pending, so the count of 2 is rows 3 and 4.
    writer->SetAutoCommit(true);
    EXPECT_EQ(CountSeenByReader(), 2);
}

TEST_F(FirebirdTransactions, ExecuteAndCommitCommitsTheStatementWithWhatCameBefore) {
    auto insert = writer->Prepare("INSERT INTO t VALUES (?, ?)");
    // The commit takes the statement together with any pending work on the connection.
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{1}, int64_t{1}}), 1);  // auto-commit: committed anyway
    EXPECT_EQ(CountSeenByReader(), 1);

    writer->SetAutoCommit(false);
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{2}, int64_t{2}}), 1);  // nothing before it
    EXPECT_EQ(CountSeenByReader(), 2);
    writer->Rollback();  // nothing left to undo
    EXPECT_EQ(CountSeenByReader(), 2);

    writer->Execute("INSERT INTO t VALUES (3, 3)");
    auto copy = writer->Prepare("INSERT INTO t SELECT id + 10, v FROM t WHERE id > ?");
    // The copy selects ids 1, 2 and the uncommitted 3 and inserts 11, 12 and 13. The commit makes
    // all six rows visible, and manual mode stays on.
    EXPECT_EQ(copy->ExecuteAndCommit({int64_t{0}}), 3);  // with the pending row 3
    EXPECT_EQ(CountSeenByReader(), 6);
    EXPECT_FALSE(writer->AutoCommit());
}

// Row 1 is committed under auto-commit before manual mode starts. Inserting id 1 again fails and
// commits nothing, while the next call, for id 2, still commits.
TEST_F(FirebirdTransactions, AFailingExecuteAndCommitCommitsNothing) {
    auto insert = writer->Prepare("INSERT INTO t VALUES (?, ?)");
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    writer->SetAutoCommit(false);

    EXPECT_THROW(insert->ExecuteAndCommit({int64_t{1}, int64_t{9}}), drivers::DriverError);  // duplicate key
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{2}, int64_t{2}}), 1);
    EXPECT_EQ(CountSeenByReader(), 2);

    // Work pending before the failure stays pending, neither committed nor lost.
    writer->Execute("INSERT INTO t VALUES (3, 3)");
    // Row 3 is pending and id 2 is now taken. The failure commits nothing, writer still counts 3
    // rows, and Rollback drops only row 3, leaving 2.
    EXPECT_THROW(insert->ExecuteAndCommit({int64_t{2}, int64_t{9}}), drivers::DriverError);
    EXPECT_EQ(CountSeenByReader(), 2);
    EXPECT_EQ(firebirdtest::Scalar(*writer, "SELECT COUNT(*) FROM t"), TVariant(int64_t{3}));
    writer->Rollback();
    EXPECT_EQ(firebirdtest::Scalar(*writer, "SELECT COUNT(*) FROM t"), TVariant(int64_t{2}));
}

// Rolling back to before_two drops row 2 only, and releasing before_three keeps row 3, so the
// commit stores ids 1 and 3.
TEST_F(FirebirdTransactions, SavepointsUndoPartOfATransaction) {
    writer->SetAutoCommit(false);
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    writer->Savepoint("before_two");
    writer->Execute("INSERT INTO t VALUES (2, 2)");
    writer->RollbackToSavepoint("before_two");
    writer->Savepoint("before_three");
    writer->Execute("INSERT INTO t VALUES (3, 3)");
    writer->ReleaseSavepoint("before_three");
    writer->Commit();
    EXPECT_EQ(firebirdtest::Rows(*reader, "SELECT id FROM t ORDER BY id"),
              (std::vector<std::vector<TVariant>>{{int64_t{1}}, {int64_t{3}}}));
    // A savepoint name carrying a semicolon and more SQL must throw.
    EXPECT_THROW(writer->Savepoint("x; DELETE FROM t"), drivers::DriverError);
}

// Under auto-commit the half-done INSERT leaves no rows. In manual mode the failed duplicate
// leaves pending row 2 in place until Rollback removes it. The same prepared insert then still
// stores id 5, giving a count of 2.
TEST_F(FirebirdTransactions, AFailingStatementCommitsNothingAndTheConnectionGoesOn) {
    // The third row divides by zero after two were inserted by the same statement.
    const char* failing = "INSERT INTO t SELECT r, 10 / (3 - r) FROM (SELECT 1 AS r FROM RDB$DATABASE UNION ALL "
                          "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE)";
    EXPECT_THROW(writer->Execute(failing), drivers::DriverError);
    EXPECT_EQ(CountSeenByReader(), 0);
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    EXPECT_EQ(CountSeenByReader(), 1);

    writer->SetAutoCommit(false);
    writer->Execute("INSERT INTO t VALUES (2, 2)");
    auto insert = writer->Prepare("INSERT INTO t VALUES (?, ?)");
    EXPECT_THROW(insert->Execute({int64_t{1}, int64_t{9}}), drivers::DriverError);  // duplicate key
    writer->Rollback();
    EXPECT_EQ(CountSeenByReader(), 1);
    insert->Execute({int64_t{5}, int64_t{5}});
    writer->Commit();
    EXPECT_EQ(CountSeenByReader(), 2);
}

// After one of two rows is read, an auto-committed insert of row 3 on the same connection must not
// disturb the cursor: its next row is still 2.
TEST_F(FirebirdTransactions, AnOpenCursorDoesNotHoldBackOtherStatements) {
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    writer->Execute("INSERT INTO t VALUES (2, 2)");
    auto cursor = writer->Execute("SELECT id FROM t ORDER BY id");
    std::vector<TVariant> row;
    ASSERT_TRUE(cursor->Next(row));
    writer->Execute("INSERT INTO t VALUES (3, 3)");
    EXPECT_EQ(CountSeenByReader(), 3);
    ASSERT_TRUE(cursor->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{2}));
}

// Row 3 is pending in manual mode when Close runs, so reader still counts two rows. The half-read
// cursor, the prepared insert and the connection itself all throw afterwards.
TEST_F(FirebirdTransactions, ClosingTheConnectionEndsItsCursorsAndStatements) {
    writer->Execute("INSERT INTO t VALUES (1, 1)");
    writer->Execute("INSERT INTO t VALUES (2, 2)");
    auto cursor = writer->Execute("SELECT id FROM t");
    auto insert = writer->Prepare("INSERT INTO t VALUES (?, ?)");
    std::vector<TVariant> row;
    ASSERT_TRUE(cursor->Next(row));
    writer->SetAutoCommit(false);
    writer->Execute("INSERT INTO t VALUES (3, 3)");
    writer->Close();
    EXPECT_FALSE(writer->IsOpen());
    // Rows not yet read are reported missing, not as the end; uncommitted work is gone.
    EXPECT_THROW(cursor->Next(row), drivers::DriverError);
    EXPECT_THROW(insert->Execute({int64_t{4}, int64_t{4}}), drivers::DriverError);
    EXPECT_THROW(writer->Execute("SELECT 1 FROM RDB$DATABASE"), drivers::DriverError);
    EXPECT_EQ(CountSeenByReader(), 2);
}

}  // namespace
