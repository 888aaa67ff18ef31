/*
 * Tests the statement worker alone, then a query tab's run on SQLite, PostgreSQL and MariaDB, and
 * a commit failure on PostgreSQL. The worker is built with a completion callback and started with
 * ExecuteSQL; the callback must run once, on the GUI thread, after which the worker frees itself
 * with deleteLater. FlushDeferredDeletes completes that deletion. TabOnServer creates a three-row
 * items table on each server kind, runs statements through a shown page control, and reads the
 * grid and the memo.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QThread>

#include "AppTestSupport.h"
#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "ServerDescriptions.h"
#include "SqlEditor.h"
#include "SqlEditorTestSupport.h"
#include "SqlExecThread.h"
#include "SqliteTestDatabase.h"
#include "TestServers.h"
#include "data/Field.h"

namespace {

using sqledtest::Grid;
using sqledtest::MemoColour;
using sqledtest::MemoText;
using sqledtest::RunAndWait;
using sqledtest::ShowsMessage;
using sqledtest::WaitIdle;

// Memo text colour for errors.
const QColor kMaroon(0x80, 0, 0);
// Memo text colour for a statement's success message.
const QColor kDarkGreen(0, 0x62, 0);

// ---- the worker by itself ----

class Worker : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::EnsureApplication();
        database_.Run({"CREATE TABLE t (a INTEGER)", "INSERT INTO t VALUES (1), (2)"});
        info_ = database_.Describe();
        // A query on the same file the fixture's table is in.
        query_ = std::make_unique<TQdQuery>(*info_);
    }

    // What the completion callback saw; onGuiThread starts true and stays true only if each call
    // came on the application's thread.
    struct Completions {
        int count = 0;
        bool onGuiThread = true;
        std::string errorText;
        std::string resultText;
        bool isSelect = false;
    };
    // Starts a worker on `query` and waits for its completion, and a while longer in case
    // a second one were coming.
    Completions RunWorker(TQdQuery* query, const std::string& sql) {
        Completions seen;
        // Allocated without an owner, as the worker frees itself; the QPointer shows that it did.
        // seen is captured by reference, and RunWorker does not return before the callback has
        // run.
        QPointer<TSqlExecThread> worker = new TSqlExecThread(query, [&](TSqlExecThread& sender) {
            ++seen.count;
            seen.onGuiThread = seen.onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            seen.errorText = sender.ErrorText();
            seen.resultText = sender.ResultText();
            seen.isSelect = sender.IsSelect();
        });
        worker->ExecuteSQL(sql);
        EXPECT_TRUE(apptest::WaitUntil([&] { return seen.count > 0; }));
        // A condition that is never true, so this waits the full 200 ms, and a second completion
        // would be counted.
        apptest::WaitUntil([] { return false; }, 200);
        sqledtest::FlushDeferredDeletes();
        EXPECT_EQ(worker, nullptr) << "the worker frees itself after its completion";
        return seen;
    }

    testsupport::SqliteTestDatabase database_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
    std::unique_ptr<TQdQuery> query_;
};

TEST_F(Worker, ReportsExactlyOnceOnTheGuiThreadWhateverTheRunGave) {
    const Completions rows = RunWorker(query_.get(), "SELECT a FROM t");
    EXPECT_EQ(rows.count, 1);
    EXPECT_TRUE(rows.onGuiThread);
    EXPECT_TRUE(rows.isSelect);
    EXPECT_EQ(rows.errorText, "");
    // After the completion, the query that was passed in holds both rows.
    EXPECT_EQ(query_->RecordCount(), 2);

    const Completions failed = RunWorker(query_.get(), "SELECT nothing FROM nowhere");
    EXPECT_EQ(failed.count, 1);
    EXPECT_TRUE(failed.onGuiThread);
    EXPECT_NE(failed.errorText, "");
    EXPECT_EQ(failed.resultText, "");

    // Even with no query, the completion still comes, carrying an error text.
    const Completions noQuery = RunWorker(nullptr, "SELECT 1");
    EXPECT_EQ(noQuery.count, 1);
    EXPECT_EQ(noQuery.errorText, "Internal FQuery not assigned");
}

// A blank command throws from ExecuteSQL itself, before any thread starts, so a worker on the
// stack is enough here.
TEST_F(Worker, BlankCommandRaisesAndStartsNothing) {
    int completions = 0;
    for (const char* blank : {"", "  ", "\r\n\t \n"}) {
        TSqlExecThread worker(query_.get(), [&](TSqlExecThread&) { ++completions; });
        try {
            worker.ExecuteSQL(blank);
            ADD_FAILURE() << "no failure for a blank command";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "No SqlCommand");
        }
        EXPECT_FALSE(worker.isRunning());
        EXPECT_FALSE(worker.isFinished());
    }
    // Gives any queued completion 100 ms to arrive before the count is checked.
    apptest::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(TSqlExecThread::RunningCount(), 0);
}

TEST_F(Worker, StatementStartsNoEarlierThan300MillisecondsAfterExecuteSql) {
    QElapsedTimer elapsed;
    elapsed.start();
    int completions = 0;
    qint64 reportedAfter = 0;
    // Freed by its own deleteLater, which the flush at the end of the test carries out.
    auto* worker = new TSqlExecThread(query_.get(), [&](TSqlExecThread&) {
        ++completions;
        reportedAfter = elapsed.elapsed();
    });
    // The thread asks for a 4 MiB stack: 4 x 1024 x 1024 bytes.
    EXPECT_EQ(worker->stackSize(), 4u * 1024 * 1024);
    worker->ExecuteSQL("SELECT a FROM t");
    ASSERT_TRUE(apptest::WaitUntil([&] { return completions == 1; }));
    // The callback came no sooner than 300 ms after ExecuteSQL.
    EXPECT_GE(reportedAfter, 300);
    sqledtest::FlushDeferredDeletes();
}

// ---- a query tab's run on each server kind ----

struct ServerCase {
    const char* name;
    TQdDatabaseType kind;
    // Long enough that a stop arrives while it is still running.
    const char* longStatement;               // runs for a second or more
    std::vector<const char*> rowStatements;  // besides SELECT, statements the grid shows
};

// Lets GoogleTest print the case's name instead of its bytes.
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

// For each server, the long statement and the extra statements that must fill the grid; SQLite's
// long statement counts 3,000,000 recursive rows.
const ServerCase kServers[] = {
    {"SQLite",
     dtSQLite,
     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c",
     {"VALUES (1)", "PRAGMA table_info(items)", "WITH x AS (SELECT 1 AS a) SELECT a FROM x", "EXPLAIN SELECT 1"}},
    {"PostgreSQL",
     dtPostgreSql,
     "SELECT pg_sleep(1.5)",
     {"VALUES (1)", "TABLE items", "WITH x AS (SELECT 1 AS a) SELECT a FROM x", "EXPLAIN SELECT 1",
      "SHOW server_version", "INSERT INTO items VALUES (9, 0, 'new') RETURNING id"}},
    {"MariaDB",
     dtMySql,
     "SELECT SLEEP(1.5)",
     {"VALUES (1)", "SHOW TABLES", "WITH x AS (SELECT 1 AS a) SELECT a FROM x", "EXPLAIN SELECT 1", "DESCRIBE items"}},
};

class TabOnServer : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        apptest::EnsureApplication();
        const ServerCase& server = GetParam();
        if (server.kind == dtSQLite) {
            // SQLite gets a fresh file; each server gets a new database, created with the given
            // name prefix.
            sqlite_ = std::make_unique<testsupport::SqliteTestDatabase>();
        } else {
            settings_ = server.kind == dtPostgreSql ? &testsupport::PostgreSql() : &testsupport::MariaDb();
            database_ = server.kind == dtPostgreSql ? testsupport::NewPostgreSqlDatabase("sqleditor")
                                                    : testsupport::NewMariaDbDatabase("sqleditor");
        }
        // The column named selected puts "select" inside a name in the statements below.
        Run({"CREATE TABLE items (id INTEGER, selected INTEGER, label VARCHAR(20))",
             "INSERT INTO items VALUES (1, 0, 'one'), (2, 0, 'two'), (3, 0, 'three')"});
        info_ = Describe();
    }

    // Builds a new description on each call.
    std::unique_ptr<TQdDbConnectionInfo> Describe() const {
        if (sqlite_) return sqlite_->Describe();
        return testsupport::DescribeServer(GetParam().kind, *settings_, database_);
    }
    void Run(const std::vector<std::string>& statements) const {
        if (sqlite_)
            sqlite_->Run(statements);
        else
            testsupport::RunOnServer(GetParam().kind, *settings_, database_, statements);
    }
    // What another connection reads: the committed rows only.
    std::string ReadAnew(const std::string& sql) const {
        // A separate description and query, so only committed rows are seen; returns the first
        // field of the first row as a string.
        const auto info = Describe();
        TQdQuery query(*info);
        query.Open(sql);
        return query.Fields(0).AsString();
    }

    apptest::ScriptedDialogs dialogs_;
    std::unique_ptr<testsupport::SqliteTestDatabase> sqlite_;
    const testsupport::ServerSettings* settings_ = nullptr;
    std::string database_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

TEST_P(TabOnServer, SelectFillsTheGridWithEveryColumn100Wide) {
    auto shown = sqledtest::ShowEditor(*info_);
    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT id, selected, label FROM items ORDER BY id"));
    QTableView& grid = Grid(*shown.tab);
    EXPECT_TRUE(grid.isVisible());
    EXPECT_FALSE(ShowsMessage(*shown.tab));
    ASSERT_EQ(grid.model()->rowCount(), 3);
    ASSERT_EQ(grid.model()->columnCount(), 3);
    // Every one of the 3 columns is 100 pixels wide.
    for (int column = 0; column < 3; ++column) EXPECT_EQ(grid.columnWidth(column), 100) << column;
    EXPECT_EQ(grid.model()->index(2, 2).data().toString(), "three");
    // Lowercased, so the case of the reported column name does not matter.
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString().toLower(), "label");

    for (const char* statement : GetParam().rowStatements) {
        ASSERT_TRUE(RunAndWait(*shown.tab, statement));
        // Each of these must fill the grid, not show a message.
        EXPECT_FALSE(ShowsMessage(*shown.tab)) << statement << ": " << MemoText(*shown.tab).toStdString();
        EXPECT_GT(grid.model()->rowCount(), 0) << statement;
    }
}

TEST_P(TabOnServer, StatementReportsItsCountAndIsKept) {
    auto shown = sqledtest::ShowEditor(*info_);
    // UPDATE marks ids 1 and 2, INSERT copies all 3 rows as ids 11 to 13, and DELETE matches none.
    const std::pair<const char*, const char*> cases[] = {
        // "select" in a column name and an INSERT fed by a SELECT are statements, not queries
        {"UPDATE items SET selected = 1 WHERE id < 3", "2"},
        {"INSERT INTO items SELECT id + 10, selected, label FROM items", "3"},
        {"DELETE FROM items WHERE id = 999", "0"},
    };
    for (const auto& [statement, count] : cases) {
        ASSERT_TRUE(RunAndWait(*shown.tab, statement));
        EXPECT_EQ(MemoText(*shown.tab), QString("Command successfully executed. Rows affected (%1)\n").arg(count))
            << statement;
        EXPECT_EQ(MemoColour(*shown.tab), kDarkGreen);
        EXPECT_TRUE(sqledtest::Memo(*shown.tab).font().bold());
    }
    // Ids 1 and 2, plus their copies 11 and 12, which were made after the update: 4 rows, read
    // through another connection, so they were committed.
    EXPECT_EQ(ReadAnew("SELECT count(*) FROM items WHERE selected = 1"), "4");
}

TEST_P(TabOnServer, FailingStatementShowsTheServersErrorInMaroon) {
    auto shown = sqledtest::ShowEditor(*info_);
    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT no_such_column FROM items"));
    EXPECT_TRUE(ShowsMessage(*shown.tab));
    EXPECT_TRUE(MemoText(*shown.tab).contains("no_such_column")) << MemoText(*shown.tab).toStdString();
    EXPECT_EQ(MemoColour(*shown.tab), kMaroon);

    // the connection goes on: the failure was committed past
    ASSERT_TRUE(RunAndWait(*shown.tab, "UPDATE items SET label = 'x' WHERE id = 1"));
    EXPECT_EQ(MemoText(*shown.tab), "Command successfully executed. Rows affected (1)\n");
}

// A stopped long statement still runs to its end and shows its result; the tab then runs the next
// statement without a question.
TEST_P(TabOnServer, StoppedLongStatementStillReportsAndLeavesTheTabUsable) {
    auto shown = sqledtest::ShowEditor(*info_);
    TKorvexTabSheet& tab = *shown.tab;
    QElapsedTimer elapsed;
    elapsed.start();
    sqledtest::Start(tab, GetParam().longStatement);

    dialogs_.confirmAnswers = {true};
    tab.RunQuery();
    EXPECT_FALSE(tab.IsExecuting());
    ASSERT_TRUE(tab.HasWorker());
    // Still 1 question afterwards: a stopped run ignores Execute.
    tab.RunQuery();  // stopped: nothing happens, nothing is asked
    EXPECT_EQ(dialogs_.shown.size(), 1u);

    ASSERT_TRUE(WaitIdle(tab));
    // The servers' sleeps last 1.5 s, so reaching the end means the statement ran in full; the
    // SQLite count has no fixed length and is not timed.
    if (GetParam().kind != dtSQLite) {
        EXPECT_GE(elapsed.elapsed(), 1500) << "the statement was not interrupted";
    }
    EXPECT_FALSE(ShowsMessage(tab)) << MemoText(tab).toStdString();
    // The long statement's single row.
    EXPECT_EQ(Grid(tab).model()->rowCount(), 1);

    ASSERT_TRUE(RunAndWait(tab, "SELECT label FROM items WHERE id = 2"));
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(Grid(tab).model()->index(0, 0).data().toString(), "two");
}

// Names each instance after its server case.
INSTANTIATE_TEST_SUITE_P(Servers, TabOnServer, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return std::string(info.param.name); });

// The deferred foreign key fails only at commit; the tab shows the commit error, and the insert is
// rolled back.
TEST(TabOnPostgreSql, FailedCommitIsShownAsAnErrorAndNothingIsKept) {
    apptest::EnsureApplication();
    apptest::ScriptedDialogs dialogs;
    const auto& pg = testsupport::PostgreSql();
    const std::string database = testsupport::NewPostgreSqlDatabase("sqleditor_commit");
    // PostgreSQL checks a deferred foreign key only when the transaction commits.
    testsupport::RunOnServer(dtPostgreSql, pg, database,
                             {"CREATE TABLE parent (id INTEGER PRIMARY KEY)",
                              "CREATE TABLE child (id INTEGER, parent_id INTEGER REFERENCES parent (id) "
                              "DEFERRABLE INITIALLY DEFERRED)"});
    auto info = testsupport::DescribeServer(dtPostgreSql, pg, database);
    auto shown = sqledtest::ShowEditor(*info);
    // returns rows, so it is opened and left for the commit after the run
    ASSERT_TRUE(RunAndWait(*shown.tab, "INSERT INTO child VALUES (1, 99) RETURNING id"));
    EXPECT_TRUE(ShowsMessage(*shown.tab));
    EXPECT_TRUE(MemoText(*shown.tab).startsWith("Commit failed, the changes were rolled back: "))
        << MemoText(*shown.tab).toStdString();
    EXPECT_TRUE(MemoText(*shown.tab).contains("child")) << MemoText(*shown.tab).toStdString();
    EXPECT_EQ(MemoColour(*shown.tab), kMaroon);

    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT count(*) FROM child"));
    EXPECT_FALSE(ShowsMessage(*shown.tab)) << MemoText(*shown.tab).toStdString();
    // The rollback left no rows in child.
    EXPECT_EQ(Grid(*shown.tab).model()->index(0, 0).data().toString(), "0");
}

}  // namespace
