/*
 * Implements the helpers the contract header declares, and the contract tests that run once for
 * each Kind through the parameterized fixtures. A DriverContract test first calls OpenOne or
 * OpenTwoOnTableT, and only then may it use `db` and `other`. ConnectionContract tests create
 * their own unopened connections. Whatever differs between server kinds comes from the Kind
 * parameter: messages and codes, abortedTransactionCode, the several-statement flags and
 * commitEndsOpenResults. `other` acts as the observer of what `db` has committed.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "DriverContract.h"
#include "sys/DynamicLibrary.h"

namespace drivercontract {

// Exceptions from Open propagate to the caller. The local unique_ptr then destroys the half-made
// connection, so a refused open hands back nothing.
std::unique_ptr<drivers::Connection> OpenWith(const Kind& kind, const drivers::ConnectParams& params) {
    auto connection = kind.create();
    connection->Open(params);
    return connection;
}

// Every row is read before the shape is checked. A result of two rows, or of two columns, throws
// runtime_error naming the SQL instead of returning one of its values. COUNT(*) gives one row of
// one column and passes.
TVariant Scalar(drivers::Connection& connection, const std::string& sql) {
    const Rows rows = AllRows(connection, sql);
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + sql);
    return rows[0][0];
}

SentRows SendRows(drivers::Connection& connection, const drivers::InsertTarget& target,
                  const std::vector<std::vector<TVariant>>& values, bool inBulk, const std::string& order) {
    // Turns one row's exception_ptr into text so that the bulk run and the one-at-a-time run
    // compare as strings. A null pointer gives "taken", a DriverError gives its message with its
    // code in brackets, and any other std::exception gives its message alone.
    auto outcome = [](const std::exception_ptr& refusal) -> std::string {
        if (!refusal) return "taken";
        try {
            std::rethrow_exception(refusal);
        } catch (const drivers::DriverError& e) {
            return std::string(e.what()) + " [" + e.Code() + "]";
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    // Builds the column list and one marker per column from the driver's own ParameterMarker. For
    // columns k and v the insert reads INSERT INTO t (k, v) VALUES (m0, m1), in whatever marker
    // syntax the kind uses.
    std::string columns, markers;
    for (size_t i = 0; i < target.columns.size(); ++i) {
        columns += (i ? ", " : "") + target.columns[i];
        markers += (i ? ", " : "") + connection.ParameterMarker(static_cast<int>(i));
    }
    // Set before anything is sent, so that every row's savepoint sits inside the one transaction
    // that the Commit below ends.
    connection.SetAutoCommit(false);
    const auto insert =
        connection.Prepare("INSERT INTO " + target.table + " (" + columns + ") VALUES (" + markers + ")");
    SentRows sent;
    // Groups rows into calls of at most 256: 600 values go as calls of 256, 256 and 88. Each
    // call's outcomes are appended in order, so outcomes line up with values as long as each call
    // returns one entry per row.
    for (size_t first = 0; first < values.size(); first += 256) {
        // Pointers into `values`, which outlives every call made here.
        std::vector<const std::vector<TVariant>*> rows;
        for (size_t i = first; i < std::min(values.size(), first + 256); ++i) rows.push_back(&values[i]);
        // Both paths get the same prepared insert and the same savepoint name. Only the bulk path
        // is also given the target.
        for (const std::exception_ptr& refusal : inBulk ? connection.InsertEachInSavepoint(target, *insert, rows, "row")
                                                        : connection.ExecuteEachInSavepoint(*insert, rows, "row"))
            sent.outcomes.push_back(outcome(refusal));
    }
    // One commit ends the transaction that every batch ran in.
    connection.Commit();
    // Read back after the commit, sorted by `order`. The two runs therefore compare equal exactly
    // when they kept the same rows, whatever order the server stores them in.
    sent.contents = AllRows(connection, "SELECT " + columns + " FROM " + target.table + " ORDER BY " + order);
    return sent;
}

// Each call asks the kind for a new database. The params are kept so that `other`, or a reopened
// `db`, reaches the same database.
void DriverContract::OpenOne() {
    params = GetParam().newDatabase();
    db = OpenWith(GetParam(), params);
}

// The CREATE TABLE runs in db's initial auto-commit mode, so `other` finds table t at once even
// though it was opened before the table existed.
void DriverContract::OpenTwoOnTableT() {
    OpenOne();
    other = OpenWith(GetParam(), params);
    db->Execute("CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY)");
}

namespace {

using ::testing::HasSubstr;

// Runs `work`, which must fail with `expected`'s message and code.
void ExpectRefused(const ServerError& expected, const std::function<void()>& work) {
    // Only a DriverError is caught, so an exception of any other type escapes and fails the test.
    // Returning without any exception adds a failure. The message only has to contain the expected
    // piece, but the code must match exactly.
    try {
        work();
        ADD_FAILURE() << "no failure; expected " << expected.message;
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), HasSubstr(expected.message));
        EXPECT_EQ(e.Code(), expected.code) << e.what();
    }
}

// Opening, loading and refusing.

TEST_P(ConnectionContract, RefusedOpensCarryTheServersMessageAndCodeButNeverThePassword) {
    // Each refused case gets a fresh connection from create, so one failed open cannot affect the
    // next. SCOPED_TRACE labels any failure with the case's `what`.
    for (const RefusedOpen& refused : GetParam().refusedOpens()) {
        SCOPED_TRACE(refused.what);
        auto connection = GetParam().create();
        try {
            connection->Open(refused.params);
            ADD_FAILURE() << "opened";
        } catch (const drivers::DriverError& e) {
            // Every listed piece must appear in the message and the code must match exactly. The
            // password check runs only for cases that carry a password.
            for (const std::string& piece : refused.says) EXPECT_THAT(e.what(), HasSubstr(piece));
            EXPECT_EQ(e.Code(), refused.code) << e.what();
            if (!refused.params.password.empty()) {
                EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(refused.params.password)));
            }
        }
        // Checked whichever branch ran: a failed open must leave the connection closed.
        EXPECT_FALSE(connection->IsOpen());
    }
}

TEST_P(ConnectionContract, AMissingClientLibraryIsNamedWithTheServerKind) {
    auto connection = GetParam().create();
    drivers::ConnectParams params;
    params.host = "127.0.0.1";
    // The database path and the library path both point at nothing, so the open can only fail when
    // it loads the library. Only sys::LibraryLoadError is caught, so any other exception type
    // fails the test.
    params.database = "/nonexistent/database";
    params.libraryPath = "/nonexistent/libclient-missing.so";
    try {
        connection->Open(params);
        ADD_FAILURE() << "opened without a client library";
    } catch (const sys::LibraryLoadError& e) {
        // The message must start with the kind's name, the quoted path and a colon, and must carry
        // more text after that, the loader's reason. Off Windows, that reason must include the
        // system's "No such file" wording.
        const std::string named = std::string(drivers::ServerKindName(connection->Kind())) +
                                  " client library \"/nonexistent/libclient-missing.so\" could not be loaded: ";
        EXPECT_THAT(e.what(), ::testing::StartsWith(named));
        EXPECT_GT(std::strlen(e.what()), named.size()) << "the loader's own reason";
#ifndef _WIN32
        EXPECT_THAT(e.what(), HasSubstr("No such file"));
#endif
    }
    EXPECT_FALSE(connection->IsOpen());
}

// A connection that was never opened must report auto-commit on, throw DriverError for statements,
// prepares and commits, and still accept Close.
TEST_P(ConnectionContract, WorkOnAConnectionNeverOpenedFailsClearly) {
    auto connection = GetParam().create();
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_TRUE(connection->AutoCommit());
    EXPECT_THROW(connection->Execute("SELECT 1"), drivers::DriverError);
    EXPECT_THROW(connection->Execute("SELECT 1", {}), drivers::DriverError);
    EXPECT_THROW(connection->Prepare("SELECT 1"), drivers::DriverError);
    EXPECT_THROW(connection->Commit(), drivers::DriverError);
    connection->Close();
    EXPECT_FALSE(connection->IsOpen());
}

// Transactions and savepoints.

TEST_P(DriverContract, AutoCommitCommitsEveryStatement) {
    OpenTwoOnTableT();
    EXPECT_TRUE(db->AutoCommit());
    Insert(1);
    EXPECT_EQ(db->RowsAffected(), 1);
    EXPECT_EQ(SeenByOther(), 1);
    // The prepared insert is a temporary freed at the end of the statement, and its row is already
    // visible to `other`.
    PrepareInsert()->Execute({int64_t{2}});
    EXPECT_EQ(SeenByOther(), 2);
    // Both rows change, so RowsAffected is 2, and keys 1 and 2 become 11 and 12.
    db->Execute("UPDATE t SET k = k + 10");
    EXPECT_EQ(db->RowsAffected(), 2);
    db->Rollback();  // nothing to undo
    // In auto-commit mode neither Rollback nor Commit may throw or change data, so `other` still
    // sees 11 and 12.
    db->Commit();
    EXPECT_EQ(KeysSeenByOther(), (Rows{{int64_t{11}}, {int64_t{12}}}));
}

TEST_P(DriverContract, ManualModeBeginsLazilyAndCommitsOrRollsBack) {
    OpenTwoOnTableT();
    db->SetAutoCommit(false);
    EXPECT_FALSE(db->AutoCommit());
    Insert(1);
    PrepareInsert()->Execute({int64_t{2}});
    // `db` sees its own two uncommitted rows while `other` sees none, so the transaction began
    // with the first statement after switching modes.
    EXPECT_EQ(Count(*db), 2);
    EXPECT_EQ(SeenByOther(), 0);
    db->Commit();
    EXPECT_EQ(SeenByOther(), 2);

    Insert(3);  // a new transaction after the commit, which Rollback undoes alone
    db->Rollback();
    EXPECT_EQ(Count(*db), 2);
    EXPECT_EQ(SeenByOther(), 2);
    db->Commit();  // nothing pending

    Insert(4);
    db->SetAutoCommit(true);  // ends the open transaction by committing it
    // 3 is the two committed rows plus row 4; row 3 was rolled back.
    EXPECT_EQ(SeenByOther(), 3);
}

// The manual mode set before Close must still hold after Open. The insert therefore stays
// uncommitted, and the Rollback removes it.
TEST_P(DriverContract, ManualModeSurvivesReopening) {
    OpenTwoOnTableT();
    db->SetAutoCommit(false);
    db->Close();
    db->Open(params);
    Insert(1);
    EXPECT_EQ(SeenByOther(), 0);
    db->Rollback();
    EXPECT_EQ(SeenByOther(), 0);
}

TEST_P(DriverContract, SavepointsUndoPartOfTheTransaction) {
    OpenTwoOnTableT();
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint("before_two");
    Insert(2);
    // Row 2 is undone and its savepoint released, while row 3's savepoint is released without a
    // rollback, so the commit keeps keys 1 and 3.
    db->RollbackToSavepoint("before_two");
    db->ReleaseSavepoint("before_two");
    db->Savepoint("before_three");
    Insert(3);
    db->ReleaseSavepoint("before_three");
    db->Commit();
    EXPECT_EQ(KeysSeenByOther(), (Rows{{int64_t{1}}, {int64_t{3}}}));

    // a savepoint's name is a name, never more SQL: refused or taken whole
    try {
        // Either outcome is accepted. The count of 2 after the commit shows that no DELETE ran.
        db->Savepoint("x; DELETE FROM t");
    } catch (const drivers::DriverError&) {
    }
    db->Commit();
    EXPECT_EQ(SeenByOther(), 2);
}

// Savepoints as a copy in one transaction uses them: one per row, released when the row
// is kept, rolled back to and released when it is not.
TEST_P(DriverContract, RowSavepointsKeepGoodRowsAndUndoTheOthers) {
    OpenTwoOnTableT();
    db->SetAutoCommit(false);
    auto insert = PrepareInsert();
    struct RowCase {
        int key;
        bool undoneAfterInsert;  // the row failed after its insert went through
    };
    // Keys 1 and 2 go in, and the second 2 and the later 1 are refused as duplicates. Key 5 goes
    // in and is then undone as if it had failed later, and 3 and 4 go in. That gives two refusals
    // and keys 1 to 4.
    const std::vector<RowCase> rows = {{1, false}, {2, false}, {2, false}, {5, true},
                                       {3, false}, {1, false}, {4, false}};
    std::vector<std::string> refusals;
    for (const RowCase& row : rows) {
        db->Savepoint("row");  // the first one also begins the transaction
        try {
            insert->Execute({int64_t{row.key}});
            // A kept row releases its savepoint and skips the rollback below. A refused row, or
            // one marked undoneAfterInsert, falls through to it.
            if (!row.undoneAfterInsert) {
                db->ReleaseSavepoint("row");
                continue;
            }
        } catch (const drivers::DriverError& e) {
            EXPECT_THAT(e.what(), HasSubstr(GetParam().duplicateKey.message));
            refusals.push_back(e.Code());
        }
        db->RollbackToSavepoint("row");
        db->ReleaseSavepoint("row");
    }
    // Exactly two refusals, both with the kind's duplicate-key code, and nothing is visible to
    // `other` until the commit.
    EXPECT_EQ(refusals, (std::vector<std::string>(2, GetParam().duplicateKey.code)));
    EXPECT_EQ(SeenByOther(), 0);
    db->Commit();
    EXPECT_EQ(KeysSeenByOther(), (Rows{{int64_t{1}}, {int64_t{2}}, {int64_t{3}}, {int64_t{4}}}));
}

// Rows of a copy in one transaction go in bulk where the server has a way for it. Where
// refusals fall (a group's first and last row, side by side, every row, a burst that then
// stops, a row repeating the key of a refused or a taken one just before it), each row's
// outcome and what the table holds are those of the rows sent one at a time. The rows go
// in calls of 256, as a copy sends them. Letters: '.' a row the server takes, 't' a key
// the table holds already, 'n' a NULL where the table needs a value, 'r' the key of the
// row before it.
TEST_P(DriverContract, RowsSentInBulkEndAsRowsSentOneAtATime) {
    struct Pattern {
        const char* name;
        std::string rows;
    };
    auto times = [](size_t count, const std::string& piece) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += piece;
        return text;
    };
    // 600 rows with every hundredth row from 57 on marked. Rows 57, 257 and 457 (where at % 200 ==
    // 57) carry a key the table holds; rows 157, 357 and 557 carry a NULL.
    std::string spread = times(600, ".");
    for (size_t at = 57; at < spread.size(); at += 100) spread[at] = at % 200 == 57 ? 't' : 'n';
    // "first and last of a group" is 1 + 254 + 1 = 256 rows, exactly one call of 256, so its two
    // refusals fall on that call's first and last row.
    const std::vector<Pattern> patterns = {
        {"first and last of a group", "n" + times(254, ".") + "t"},
        {"side by side", times(31, ".") + "ntn" + times(40, ".") + "tt"},
        {"every row", times(40, "nt")},
        {"a burst, then none", times(70, "n") + times(700, ".")},
        {"the key of a refused row, then of a taken one", times(20, ".") + "nr" + times(9, ".") + "r" + times(5, ".")},
        {"one in a hundred", spread},
    };
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        std::vector<std::vector<TVariant>> values;
        int key = 0;
        for (char kind : pattern.rows) {
            // A row's key is its 1-based position, 0 for 't' (the key of the row inserted
            // beforehand), or the previous key for 'r'. v is NULL for 'n' and 7 otherwise. In ". n
            // r" the keys are 1, 2, 2: row 2 is refused for its NULL, so row 3's key 2 is taken.
            key = kind == 't' ? 0 : kind == 'r' ? key : static_cast<int>(values.size()) + 1;
            values.push_back({int64_t{key}, kind == 'n' ? TVariant() : TVariant(int64_t{7})});
        }
        SentRows sent[2];
        // bulk 0 sends rows one at a time and bulk 1 sends them in bulk; the int converts to
        // SendRows' bool.
        for (int bulk = 0; bulk < 2; ++bulk) {
            // a database each, so that the messages name the same table
            const auto connection = OpenWith(GetParam(), GetParam().newDatabase());
            connection->Execute(
                "CREATE TABLE t (k INTEGER NOT NULL, v INTEGER NOT NULL, CONSTRAINT t_key PRIMARY KEY (k))");
            // Key 0 is present before any row is sent, so every 't' row is refused as a duplicate.
            connection->Execute("INSERT INTO t VALUES (0, 0)");
            sent[bulk] = SendRows(*connection, {"t", {"k", "v"}}, values, bulk, "k");
        }
        // The one-at-a-time run is the reference. The table must hold the row with key 0 plus one
        // row per "taken" outcome: for "every row", 80 refusals leave that single row.
        EXPECT_EQ(sent[1].outcomes, sent[0].outcomes);
        EXPECT_EQ(sent[1].contents, sent[0].contents);
        EXPECT_EQ(sent[0].contents.size(), 1 + std::count(sent[0].outcomes.begin(), sent[0].outcomes.end(), "taken"));
    }
}

TEST_P(DriverContract, ASavepointThatIsGoneIsRefusedByTheServer) {
    OpenTwoOnTableT();
    db->SetAutoCommit(false);
    // control with nothing between changes nothing
    db->Savepoint("unused");
    db->RollbackToSavepoint("unused");
    db->ReleaseSavepoint("unused");
    db->Commit();
    // A savepoint with nothing after it must also be ended by a whole Rollback without error.
    db->Savepoint("unused");
    db->Rollback();

    Insert(1);
    db->Savepoint("row");
    Insert(2);
    db->ReleaseSavepoint("row");
    // Savepoint row was released before this, so rolling back to it must fail with the kind's
    // missingSavepoint message and code.
    ExpectRefused(GetParam().missingSavepoint, [&] { db->RollbackToSavepoint("row"); });
    // Kinds with abortedTransactionCode lose the whole transaction to that failure, so they only
    // roll back and rows 1 and 2 are never committed. The other kinds keep both rows and commit
    // them.
    if (GetParam().abortedTransactionCode.empty()) {
        EXPECT_EQ(Count(*db), 2);
        db->Commit();
        EXPECT_EQ(SeenByOther(), 2);
    } else {
        db->Rollback();
        EXPECT_EQ(SeenByOther(), 0);
    }
    // Either way, the connection must accept a new transaction, and key 7 ends up last among the
    // keys `other` sees.
    Insert(7);
    db->Commit();
    EXPECT_EQ(KeysSeenByOther().back(), (std::vector<TVariant>{int64_t{7}}));
}

TEST_P(DriverContract, AFailedStatementInATransactionCommitsOnlyWhatTheServerKept) {
    OpenTwoOnTableT();
    db->SetAutoCommit(false);
    Insert(1);
    auto insert = PrepareInsert();
    // The second key 1 is refused, and nothing has been committed yet.
    ExpectRefused(GetParam().duplicateKey, [&] { insert->Execute({int64_t{1}}); });
    EXPECT_EQ(SeenByOther(), 0);
    const std::string& aborted = GetParam().abortedTransactionCode;
    if (aborted.empty()) {
        db->Commit();
        EXPECT_EQ(SeenByOther(), 1) << "the row before the failure is kept";
    } else {
        // the server has aborted the transaction: a commit must not report success
        ExpectRefused({"", aborted}, [&] { db->Commit(); });
        EXPECT_EQ(SeenByOther(), 0);
    }

    Insert(2);
    // Key 2 was just inserted, so sending it again through the prepared insert must throw. The
    // rollback then drops row 2 as well.
    EXPECT_THROW(insert->Execute({int64_t{2}}), drivers::DriverError);
    insert.reset();  // freed while the transaction may refuse every statement
    db->Rollback();
    Insert(5);
    db->Commit();
    EXPECT_EQ(KeysSeenByOther().back(), (std::vector<TVariant>{int64_t{5}}));
    // Kinds that keep going end with keys 1 and 5. Aborting kinds lost key 1 to the refused commit
    // and end with 5 alone.
    EXPECT_EQ(SeenByOther(), aborted.empty() ? 2 : 1);
}

TEST_P(DriverContract, AFailingStatementOfManyRowsStoresNone) {
    OpenTwoOnTableT();
    db->Execute("CREATE TABLE source (k INTEGER)");
    // source holds 1, 2, 1, so copying it into t meets a duplicate at its third row. The statement
    // must store none of the three rows.
    for (int k : {1, 2, 1}) db->Execute("INSERT INTO source VALUES (" + std::to_string(k) + ")");
    ExpectRefused(GetParam().duplicateKey, [&] { db->Execute("INSERT INTO t SELECT k FROM source"); });
    EXPECT_EQ(SeenByOther(), 0);
    Insert(7);  // auto-commit mode: the next statement works
    EXPECT_EQ(SeenByOther(), 1);
}

TEST_P(DriverContract, ExecuteAndCommitCommitsTheStatementWithWhatCameBefore) {
    OpenTwoOnTableT();
    auto insert = PrepareInsert();
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{1}}), 1);  // auto-commit: committed anyway
    EXPECT_EQ(SeenByOther(), 1);
    EXPECT_TRUE(db->AutoCommit());

    db->SetAutoCommit(false);
    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{2}}), 1);  // alone in its transaction
    EXPECT_EQ(SeenByOther(), 2);
    db->Rollback();  // nothing left to undo
    EXPECT_EQ(SeenByOther(), 2);

    Insert(3);
    auto copy = db->Prepare("INSERT INTO t SELECT k + 10 FROM t WHERE k > " + db->ParameterMarker(0));
    // k > 0 matches rows 1 and 2 and the pending row 3, copying them as 11, 12 and 13. The commit
    // keeps row 3 and the three copies, 3 + 3 = 6 rows.
    EXPECT_EQ(copy->ExecuteAndCommit({int64_t{0}}), 3);  // takes the pending row 3 along
    EXPECT_EQ(SeenByOther(), 6);
    EXPECT_FALSE(db->AutoCommit());

    // the next statement begins a transaction again
    insert->Execute({int64_t{4}});
    EXPECT_EQ(SeenByOther(), 6);
    db->Rollback();
    EXPECT_EQ(Count(*db), 6);
}

TEST_P(DriverContract, AFailingExecuteAndCommitCommitsNothing) {
    OpenTwoOnTableT();
    Insert(1);  // committed: auto-commit mode
    auto insert = PrepareInsert();
    db->SetAutoCommit(false);
    int next = 2;
    // Two rounds. In the first, the refused ExecuteAndCommit runs alone; in the second, it follows
    // an uncommitted insert of key 103 (next is 3 by then). Each time, a later ExecuteAndCommit of
    // a new key commits that row alone.
    for (bool workBefore : {false, true}) {
        SCOPED_TRACE(workBefore ? "after uncommitted work" : "alone in its transaction");
        const int64_t committed = SeenByOther();
        if (workBefore) Insert(100 + next);
        ExpectRefused(GetParam().duplicateKey, [&] { insert->ExecuteAndCommit({int64_t{1}}); });
        EXPECT_EQ(SeenByOther(), committed) << "neither the failed row nor the work before it";
        // where the server keeps the earlier work, it is still there, still uncommitted
        if (GetParam().abortedTransactionCode.empty()) {
            EXPECT_EQ(Count(*db), committed + (workBefore ? 1 : 0));
        }
        db->Rollback();
        // After the rollback `db` counts only committed rows, so the uncommitted key 103 is gone
        // too.
        EXPECT_EQ(Count(*db), committed);

        EXPECT_EQ(insert->ExecuteAndCommit({int64_t{next++}}), 1);
        EXPECT_EQ(SeenByOther(), committed + 1);
    }
}

// Sent in two halves, with another connection used in between as a copy reads its next
// source row there: each row has its own outcome at Finish, a refused one commits nothing
// and leaves the connection ready for the next.
TEST_P(DriverContract, ExecuteAndCommitInTwoHalvesGivesEachRowItsOwnOutcome) {
    OpenTwoOnTableT();
    auto insert = PrepareInsert();
    db->SetAutoCommit(false);
    const struct {
        int64_t key;
        bool refused;
    } rows[] = {{1, false}, {1, true}, {1, true}, {2, false}, {3, false}};
    int64_t committed = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE("key " + std::to_string(row.key));
        const std::vector<TVariant> params{row.key};
        insert->StartExecuteAndCommit(params);
        // A query on `other` runs between the two halves, the way a copy reads its next source row
        // on another connection.
        SeenByOther();
        if (row.refused) {
            ExpectRefused(GetParam().duplicateKey, [&] { insert->FinishExecuteAndCommit(); });
            db->Rollback();
        } else {
            EXPECT_EQ(insert->FinishExecuteAndCommit(), 1);
            ++committed;
        }
        EXPECT_EQ(SeenByOther(), committed);
    }
    EXPECT_EQ(Count(*db), 3);
}

TEST_P(DriverContract, ClosingEndsItsResultsStatementsAndUncommittedWork) {
    OpenTwoOnTableT();
    Insert(1);
    Insert(2);
    auto cursor = db->Execute("SELECT k FROM t ORDER BY k");
    auto insert = PrepareInsert();
    std::vector<TVariant> row;
    // One row of the cursor is read, then rows 3 and 4 go in uncommitted, 4 under a released
    // savepoint. Close thus has an open result, a prepared statement and pending work to end.
    ASSERT_TRUE(cursor->Next(row));
    db->SetAutoCommit(false);
    Insert(3);
    db->Savepoint("row");
    Insert(4);
    db->ReleaseSavepoint("row");

    db->Close();
    EXPECT_FALSE(db->IsOpen());
    // rows not yet read are given whole or reported missing, never cut short
    try {
        EXPECT_EQ(AllRows(*cursor), (Rows{{int64_t{2}}}));
    } catch (const drivers::DriverError&) {
    }
    EXPECT_THROW(insert->Execute({int64_t{5}}), drivers::DriverError);
    EXPECT_THROW(db->Execute(SelectConstants("1")), drivers::DriverError);
    // Only rows 1 and 2, committed in auto-commit mode, outlast the close.
    EXPECT_EQ(SeenByOther(), 2);
    other->Execute("INSERT INTO t VALUES (7)");  // no lock is left behind

    // Reopening with the same params gives a working session, while the statement prepared before
    // the Close still refuses.
    db->Open(params);
    EXPECT_THROW(insert->Execute({int64_t{5}}), drivers::DriverError) << "it belongs to the old session";
    EXPECT_EQ(Scalar(*db, SelectConstants("1")), TVariant(int64_t{1}));
}

// Values bound to markers.

// Names that would end, extend or change a literal written into the statement's text,
// on one server kind or another.
const std::vector<std::string> kAwkwardNames = {
    "O'Brien", "two '' quotes", "back\\slash", "back\\' quote", "x'; DELETE FROM contract_names; --", "Ünïcödé ✓", "",
};

// Each mode the kind's sessions may be in, the default first, on a connection of its own.
std::vector<std::unique_ptr<drivers::Connection>> ConnectionsInEveryMode(const Kind& kind) {
    // One database and one connection per mode. The first connection stays in the default mode,
    // and each further one runs one of otherSessionModes' statements right after opening.
    std::vector<std::unique_ptr<drivers::Connection>> connections;
    connections.push_back(OpenWith(kind, kind.newDatabase()));
    for (const std::string& mode : kind.otherSessionModes) {
        connections.push_back(OpenWith(kind, kind.newDatabase()));
        connections.back()->Execute(mode);
    }
    return connections;
}

// Each name goes in as a bound value through one prepared insert, never as part of the statement's
// text.
void FillNames(drivers::Connection& db) {
    db.Execute("CREATE TABLE contract_names (name VARCHAR(100))");
    auto insert = db.Prepare("INSERT INTO contract_names (name) VALUES (" + db.ParameterMarker(0) + ")");
    for (const std::string& name : kAwkwardNames) insert->Execute({TVariant(name)});
}

TEST_P(DriverContract, BoundValuesFindTheirRowWhateverTheyHold) {
    for (const auto& db : ConnectionsInEveryMode(GetParam())) {
        FillNames(*db);
        const std::string sql = "SELECT name FROM contract_names WHERE name = " + db->ParameterMarker(0);
        for (const std::string& name : kAwkwardNames) {
            // Each name, bound as the WHERE value, must find exactly its own row. The final count,
            // equal to the number of names, shows that the name holding a DELETE ran nothing.
            auto result = db->Execute(sql, {TVariant(name)});
            EXPECT_EQ(AllRows(*result), (Rows{{TVariant(name)}})) << name;
        }
        auto count = db->Execute("SELECT COUNT(*) FROM contract_names", {});
        EXPECT_EQ(AllRows(*count)[0][0].ToString(), std::to_string(kAwkwardNames.size())) << "nothing was run";
    }
}

TEST_P(DriverContract, SeveralValuesGoToTheirOwnMarkers) {
    OpenOne();
    FillNames(*db);
    // Marker 1 is compared with a literal O'Brien and is bound to O'Brien, so that test holds on
    // every row. Marker 0 selects the back\slash row, so a count of 1 shows each value reached its
    // own marker.
    auto result = db->Execute("SELECT COUNT(*) FROM contract_names WHERE name = " + db->ParameterMarker(0) + " AND " +
                                  db->ParameterMarker(1) + " = 'O''Brien'",
                              {TVariant("back\\slash"), TVariant("O'Brien")});
    EXPECT_EQ(AllRows(*result)[0][0].ToString(), "1");
}

TEST_P(DriverContract, ABoundStatementWithoutRowsCountsWhatItChanged) {
    OpenOne();
    FillNames(*db);
    auto result = db->Execute(
        "UPDATE contract_names SET name = " + db->ParameterMarker(0) + " WHERE name = " + db->ParameterMarker(1),
        {TVariant("renamed"), TVariant("O'Brien")});
    // An UPDATE yields a result with no columns, and its count of changed rows comes from
    // RowsAffected instead.
    EXPECT_TRUE(result->Columns().empty());
    EXPECT_EQ(db->RowsAffected(), 1);
    auto renamed = db->Execute("SELECT COUNT(*) FROM contract_names WHERE name = " + db->ParameterMarker(0),
                               {TVariant("renamed")});
    EXPECT_EQ(AllRows(*renamed)[0][0].ToString(), "1");
}

TEST_P(DriverContract, TooFewOrTooManyValuesAreRefusedAndTheConnectionGoesOn) {
    OpenOne();
    FillNames(*db);
    const std::string sql = "SELECT name FROM contract_names WHERE name = " + db->ParameterMarker(0);
    // Zero values and two values for one marker are both refused, and the same statement with one
    // value still works afterwards.
    EXPECT_THROW(db->Execute(sql, {}), drivers::DriverError);
    EXPECT_THROW(db->Execute(sql, {TVariant("a"), TVariant("b")}), drivers::DriverError);
    EXPECT_EQ(AllRows(*db->Execute(sql, {TVariant("O'Brien")})).size(), 1u);
}

TEST_P(DriverContract, APreparedStatementServesManyExecutionsAndCountsItsValues) {
    OpenOne();
    db->Execute("CREATE TABLE bulk (k INTEGER, v VARCHAR(10))");
    auto insert =
        db->Prepare("INSERT INTO bulk VALUES (" + db->ParameterMarker(0) + ", " + db->ParameterMarker(1) + ")");
    ASSERT_EQ(insert->ParamCount(), 2);
    db->SetAutoCommit(false);
    for (int64_t k = 0; k < 500; ++k)
        EXPECT_EQ(insert->Execute({k, k % 3 == 0 ? TVariant() : TVariant(std::to_string(k))}), 1);
    db->SetAutoCommit(true);
    EXPECT_EQ(Scalar(*db, "SELECT COUNT(*) FROM bulk"), TVariant(int64_t{500}));
    EXPECT_EQ(Scalar(*db, "SELECT COUNT(v) FROM bulk"), TVariant(int64_t{333}));
    EXPECT_EQ(Scalar(*db, "SELECT v FROM bulk WHERE k = 77"), TVariant("77"));

    // Too few values, too many values and a text of two statements are all refused, and none of
    // them changes the 500 rows.
    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);
    EXPECT_THROW(insert->Execute({int64_t{1}, "a", "b"}), drivers::DriverError);
    EXPECT_THROW(db->Prepare("INSERT INTO bulk VALUES (1, 'a'); DELETE FROM bulk"), drivers::DriverError);
    EXPECT_EQ(Scalar(*db, "SELECT COUNT(*) FROM bulk"), TVariant(int64_t{500}));

    // values bound through a text of their own: every parameter keeps its own
    db->Execute("CREATE TABLE days (a DATE, b DATE)");
    db->Prepare("INSERT INTO days VALUES (" + db->ParameterMarker(0) + ", " + db->ParameterMarker(1) + ")")
        ->Execute({TDate{2020, 1, 1}, TDate{2021, 2, 2}});
    EXPECT_EQ(AllRows(*db, "SELECT a, b FROM days"), (Rows{{TDate{2020, 1, 1}, TDate{2021, 2, 2}}}));
}

// Failures.

TEST_P(DriverContract, InvalidSqlRaisesTheServersMessageAndCodeAndTheConnectionGoesOn) {
    OpenOne();
    // Each refusal must carry the kind's message and code. Prepare must report the missing table
    // just as Execute does, and the final query shows the connection still works.
    ExpectRefused(GetParam().syntaxError, [&] { db->Execute("SELEC 1"); });
    ExpectRefused(GetParam().missingTable, [&] { db->Execute("SELECT * FROM no_such_table"); });
    ExpectRefused(GetParam().missingTable, [&] { db->Prepare("SELECT * FROM no_such_table"); });
    EXPECT_THROW(db->Prepare("INSERT INTO no_such_table VALUES (" + db->ParameterMarker(0) + ")"),
                 drivers::DriverError);
    EXPECT_EQ(Scalar(*db, SelectConstants("'still usable'")), TVariant("still usable"));
}

// Several statements in one text.

TEST_P(DriverContract, ATextOfSeveralStatementsGivesTheLastOnesResult) {
    if (!GetParam().runsSeveralStatements) GTEST_SKIP() << "one text holds one statement on this server";
    OpenTwoOnTableT();
    // Two inserts and a SELECT in one text. Only the SELECT's column and its rows, 10 and 20, come
    // back.
    auto result =
        db->Execute("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); SELECT k * 10 AS k10 FROM t ORDER BY k");
    ASSERT_EQ(result->Columns().size(), 1u);
    EXPECT_EQ(result->Columns()[0].name, "k10");
    EXPECT_EQ(AllRows(*result), (Rows{{int64_t{10}}, {int64_t{20}}}));

    // Keys become 101 and 102, then 101 is deleted. RowsAffected must report the last statement's
    // 1, not the 2 + 1 of the whole text.
    db->Execute("UPDATE t SET k = k + 100; DELETE FROM t WHERE k = 101");
    EXPECT_EQ(db->RowsAffected(), 1);
    EXPECT_TRUE(db->Execute("DELETE FROM t WHERE k = 0")->Columns().empty());
    EXPECT_EQ(db->RowsAffected(), 0);
    // an UPDATE counts the rows it matched, also when no value changes
    EXPECT_TRUE(db->Execute("UPDATE t SET k = k")->Columns().empty());
    EXPECT_EQ(db->RowsAffected(), 1);
}

TEST_P(DriverContract, ATextOfSeveralStatementsStopsAtItsFailingOneAndTheConnectionGoesOn) {
    if (!GetParam().runsSeveralStatements) GTEST_SKIP() << "one text holds one statement on this server";
    OpenTwoOnTableT();
    EXPECT_THROW(db->Execute("INSERT INTO t VALUES (1); SELECT * FROM no_such_table; INSERT INTO t VALUES (2)"),
                 drivers::DriverError);
    // Row 1 is kept, or it is undone on kinds where a failing text undoes its earlier statements.
    // Row 2 never runs.
    EXPECT_EQ(SeenByOther(), GetParam().failingTextUndoesItsEarlierStatements ? 0 : 1);
    EXPECT_EQ(Scalar(*db, SelectConstants("'usable'")), TVariant("usable"));
}

// Rows arrive one at a time while they are read: what that must never cost.

struct Outcome {
    // Rows read before Next returned false or threw, and the DriverError's message and code, left
    // empty when none was thrown.
    int rows = 0;
    std::string error, code;
};

// Counts rows until Next returns false or throws. A DriverError is kept in the outcome instead of
// propagating, so the rows read before it stay counted.
Outcome ReadAll(drivers::Result& result) {
    Outcome outcome;
    std::vector<TVariant> row;
    try {
        while (result.Next(row)) ++outcome.rows;
    } catch (const drivers::DriverError& e) {
        outcome.error = e.what();
        outcome.code = e.Code();
    }
    return outcome;
}

TEST_P(DriverContract, AFailurePartWayThroughTheRowsCarriesTheServersMessageAndCode) {
    if (GetParam().failsAtRow5000.empty()) GTEST_SKIP() << "the server has no query that fails part-way";
    OpenOne();
    Outcome outcome = ReadAll(*db->Execute(GetParam().failsAtRow5000));
    EXPECT_THAT(outcome.error, HasSubstr(GetParam().failureAtRow5000.message));
    EXPECT_EQ(outcome.code, GetParam().failureAtRow5000.code);
    // The query fails at row 5000, so all 4999 rows before it must arrive before the error does.
    EXPECT_EQ(outcome.rows, 4999);  // every row before the failing one
    EXPECT_EQ(Scalar(*db, SelectConstants("7")), TVariant(int64_t{7}));

    // also when the rows were read off for another command in between
    auto result = db->Execute(GetParam().failsAtRow5000);
    std::vector<TVariant> row;
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(Scalar(*db, SelectConstants("7")), TVariant(int64_t{7}));
    outcome = ReadAll(*result);
    EXPECT_THAT(outcome.error, HasSubstr(GetParam().failureAtRow5000.message));
    // One row was read before the other query ran, so the rest of the read sees 4999 - 1 = 4998
    // rows before the failure.
    EXPECT_EQ(outcome.rows, 4998);
}

TEST_P(DriverContract, TheConnectionServesOtherCommandsWhileRowsAreUnread) {
    OpenOne();
    const std::string rows = GetParam().integersUpTo(50000);
    // 50000 rows are asked for and the result is dropped at once, and the next query must still
    // work.
    db->Execute(rows);  // dropped unread
    EXPECT_EQ(Scalar(*db, SelectConstants("7")), TVariant(int64_t{7}));
    {
        auto halfRead = db->Execute(rows);
        std::vector<TVariant> row;
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(halfRead->Next(row));
    }
    EXPECT_EQ(Scalar(*db, SelectConstants("7")), TVariant(int64_t{7}));

    // a result kept open while statements commit on their own
    db->Execute("CREATE TABLE meanwhile (k INTEGER)");
    auto reading = db->Execute(rows);
    std::vector<TVariant> row;
    ASSERT_TRUE(reading->Next(row));
    // An insert in auto-commit mode while the result is open must not disturb it: the second row
    // read is 2.
    db->Execute("INSERT INTO meanwhile VALUES (0)");
    ASSERT_TRUE(reading->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{2}));
    reading.reset();

    // and while the connection runs a transaction and prepared statements
    db->SetAutoCommit(false);
    auto open = db->Execute(rows);
    ASSERT_TRUE(open->Next(row));
    db->Savepoint("s");
    db->Prepare("INSERT INTO meanwhile VALUES (" + db->ParameterMarker(0) + ")")->Execute({int64_t{1}});
    db->ReleaseSavepoint("s");
    db->Commit();
    int64_t expected = 2;
    // Kinds whose commit ends open results must throw from Next rather than report a normal end.
    // The others give rows 2 to 50000, leaving expected at 50001.
    if (GetParam().commitEndsOpenResults) {
        EXPECT_THROW(open->Next(row), drivers::DriverError) << "the rows the commit ended are missing, not at an end";
    } else {
        while (open->Next(row)) ASSERT_EQ(row[0], TVariant(expected++));
        EXPECT_EQ(expected, 50001);
    }
    db->SetAutoCommit(true);
    // Counted through a new connection, so both rows, 0 and 1, must have been committed.
    EXPECT_EQ(Scalar(*OpenWith(GetParam(), params), "SELECT COUNT(*) FROM meanwhile"), TVariant(int64_t{2}));
}

TEST_P(DriverContract, ALargeResultArrivesRowForRow) {
    OpenOne();
    db->Execute("CREATE TABLE streamed (k INTEGER NOT NULL, payload INTEGER)");
    // every seventh row's payload is NULL: those rows first, then the six after each
    const std::string blocks = " FROM (" + GetParam().integersUpTo(200000 / 7 + 1) + ") n";
    // integersUpTo(28572) gives g from 1 to 28572. 7 * g <= 200000 keeps the 28571 multiples of 7,
    // which are stored with a NULL payload.
    db->Execute("INSERT INTO streamed (k) SELECT 7 * g" + blocks + " WHERE 7 * g <= 200000");
    for (int offset = 1; offset < 7; ++offset) {
        const std::string k = "7 * g - 7 + " + std::to_string(offset);
        // For each offset from 1 to 6, k = 7g - 7 + offset fills the keys between the multiples of
        // 7, with payload 3k. Together with the first insert this covers 1 to 200000 once each.
        db->Execute("INSERT INTO streamed (k, payload) SELECT " + k + ", 3 * (" + k + ")" + blocks + " WHERE " + k +
                    " <= 200000");
    }
    // the first read may learn the table from the catalogue, the second finds it known
    for (int pass = 0; pass < 2; ++pass) {
        auto result = db->Execute("SELECT k, payload FROM streamed ORDER BY k");
        ASSERT_EQ(result->Columns().size(), 2u);
        EXPECT_FALSE(result->Columns()[0].nullable);
        EXPECT_TRUE(result->Columns()[1].nullable);
        std::vector<TVariant> row;
        int64_t k = 0;
        while (result->Next(row)) {
            ASSERT_EQ(row[0], TVariant(++k));
            // Row k must hold key k, with a NULL payload where k is a multiple of 7 and 3k
            // otherwise.
            ASSERT_EQ(row[1], k % 7 == 0 ? TVariant() : TVariant(k * 3)) << k;
        }
        EXPECT_EQ(k, 200000);
        // Only kinds whose RowsAffected counts the rows a query gave are expected to report 200000
        // once every row is read.
        if (GetParam().countsRowsRead) {
            EXPECT_EQ(db->RowsAffected(), 200000);
        }
    }
}

}  // namespace
}  // namespace drivercontract
