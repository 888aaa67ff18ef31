// The SQLDB engine over SQLite files: fetching, cached inserts through one prepared
// statement, and the explicit transaction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestFiles.h"
#include "data/Errors.h"
#include "sqldb/SqlDb.h"
#include "sys/DynamicLibrary.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The three seed rows take ids 1 to 3, so rows the tests insert get ids from 4 upward. city has a
// default and a declared size of 30, and name is NOT NULL; several tests depend on these facts.
const char kSchema[] =
    "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL, city VARCHAR(30) DEFAULT 'nowhere', born DATE);"
    "INSERT INTO people (name, born) VALUES ('Ann', '1990-01-02'), ('Bob', NULL), ('Cy', '2001-12-31')";

// Each test gets a fresh file and a connector that is configured but not opened. Queries open the
// connector when they first need it.
class SqlDbEngine : public ::testing::Test {
protected:
    SqlDbEngine() : db_(kSchema), connector_(std::make_shared<TSQLConnector>()) {
        connector_->ConnectorType = "SQLite3";
        connector_->DatabaseName = db_.Path();
    }

    // Every query shares the fixture's connector, so all of them use one native connection and one
    // transaction.
    std::unique_ptr<TSQLQuery> Query(const std::string& sql) {
        auto query = std::make_unique<TSQLQuery>();
        query->SetDatabase(connector_);
        query->SQL.SetText(sql);
        return query;
    }

    // Counts rows through the observer connection, which sees only committed work. The count
    // therefore shows what the connector's transaction has committed, not what it has sent.
    int64_t Committed() { return db_.Scalar("SELECT count(*) FROM people").ToInteger(); }

    TempDatabase db_;
    std::shared_ptr<TSQLConnector> connector_;
};

TEST_F(SqlDbEngine, OpenFetchesEveryRowWithTheColumnsFacts) {
    auto query = Query("SELECT * FROM people ORDER BY id");
    query->Open();  // the connector opens on the first statement
    EXPECT_TRUE(connector_->Connected());
    ASSERT_EQ(query->RecordCount(), 3);
    ASSERT_EQ(query->FieldCount(), 4);
    // id may be left unset and is not required. name is required because of its NOT NULL, and
    // FieldByName finds it in any letter case.
    EXPECT_FALSE(query->FieldByName("id").Required());
    EXPECT_TRUE(query->FieldByName("NAME").Required());
    EXPECT_EQ(query->FieldByName("city").DataType(), ftString);
    // VARCHAR(30) becomes a string field of size 30, and the DATE declared type becomes ftDate
    // with TDate values.
    EXPECT_EQ(query->FieldByName("city").Size(), 30);
    EXPECT_EQ(query->FieldByName("born").DataType(), ftDate);

    query->SetRecNo(3);
    EXPECT_EQ(query->FieldByName("name").AsString(), "Cy");
    EXPECT_EQ(query->FieldByName("born").Value(), TVariant(TDate{2001, 12, 31}));
    query->SetRecNo(2);
    EXPECT_TRUE(query->FieldByName("born").IsNull());
    // TargetTable is the single table named in the SELECT, as written.
    EXPECT_EQ(query->TargetTable(), "people");
}

TEST_F(SqlDbEngine, PostedRowsWaitForApplyUpdatesAndShareOnePreparedInsert) {
    // The table name stays bracketed as written in the SELECT. This is why the prepared INSERT
    // checked below reads INSERT INTO [people].
    auto query = Query("SELECT * FROM [people] LIMIT 1");
    query->Open();
    for (const char* name : {"Dee", "Eve", "Fay"}) {
        query->Insert();
        query->FieldByName("name").SetAsString(name);
        query->Post();
    }
    // Four rows: the one fetched row plus three posted rows held in the cache.
    EXPECT_EQ(query->RecordCount(), 4);
    EXPECT_TRUE(LiveInserts(connector_->Native()).empty());  // cached, nothing sent yet

    // ApplyUpdates sends the cached rows inside the connector's open transaction. Until that
    // transaction commits, the observer still counts 3.
    query->ApplyUpdates();
    EXPECT_EQ(Committed(), 3);  // sent inside the transaction
    connector_->Transaction().CommitRetaining();
    EXPECT_EQ(Committed(), 6);
    // Only the assigned column is named, so the default and the row id apply.
    EXPECT_EQ(db_.Scalar("SELECT group_concat(id || city, ',') FROM people WHERE id > 3"),
              TVariant("4nowhere,5nowhere,6nowhere"));
    // All three rows reused one prepared statement, which ran 3 times. Only assigned columns
    // appear in it, each bracket-quoted.
    auto live = LiveInserts(connector_->Native());
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].sql, "INSERT INTO [people] ([name]) VALUES (?)");
    EXPECT_EQ(live[0].runs, 3);

    // Another set of fields needs another statement; an explicit NULL is sent as such.
    query->Insert();
    query->FieldByName("name").SetAsString("Gus");
    // Clear marks city as assigned with NULL, so city joins the column list. The new column set
    // needs a new statement, and afterwards only that one is live.
    query->FieldByName("city").Clear();
    query->Post();
    query->ApplyUpdates();
    live = LiveInserts(connector_->Native());
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].sql, "INSERT INTO [people] ([name], [city]) VALUES (?, ?)");
    connector_->Transaction().CommitRetaining();
    EXPECT_EQ(db_.Scalar("SELECT count(*) FROM people WHERE name = 'Gus' AND city IS NULL"), TVariant(int64_t{1}));
}

// Rows with different sets of assigned columns and very different value lengths, applied both
// together and one at a time, must each send only their own values.
TEST_F(SqlDbEngine, EveryRowSendsItsOwnValuesWhateverTheRowsBeforeIt) {
    auto query = Query("SELECT * FROM people LIMIT 1");
    query->Open();
    // city and born are assigned only when given, so successive rows can differ in which columns
    // they name.
    auto post = [&](const std::string& name, const TVariant& city, bool withBorn) {
        query->Insert();
        query->FieldByName("name").SetAsString(name);
        if (!city.IsNull()) query->FieldByName("city").SetValue(city);
        if (withBorn) query->FieldByName("born").SetValue(TVariant(TDate{1980, 5, 6}));
        query->Post();
    };
    // Waiting together, then one at a time, in shapes and lengths that change from row
    // to row: no row may carry a value, or a field, of another.
    post(std::string(300, 'a'), TVariant("a long way from anywhere"), true);
    // This row assigns neither city nor born, straight after a row with a 300-character name, a
    // long city and a date. None of those values may reach it.
    post("b", TVariant(), false);
    query->ApplyUpdates();
    post("c", TVariant("c"), false);
    query->ApplyUpdates();
    post(std::string(40, 'd'), TVariant(), true);
    query->ApplyUpdates();
    connector_->Transaction().CommitRetaining();

    // The expected text traces the four rows: name length 300 with the given city and date; length
    // 1 with the default city and no date; length 1 with city "c"; length 40 with the default city
    // and the date.
    EXPECT_EQ(db_.Scalar("SELECT group_concat(length(name) || '/' || city || '/' || ifnull(born, '-'), ',') "
                         "FROM (SELECT * FROM people WHERE id > 3 ORDER BY id)"),
              TVariant("300/a long way from anywhere/1980-05-06,1/nowhere/-,1/c/-,40/nowhere/1980-05-06"));
}

// Values containing quotes, closing brackets, semicolons and comment markers are stored unchanged.
// The table still exists, and no live statement text contains them, so the values travel as
// parameters and not as SQL.
TEST_F(SqlDbEngine, ValuesNeverBecomePartOfTheSqlText) {
    const std::string hostile = "O'Neil'); DROP TABLE people; --";
    const std::string bracketed = "x]); DROP TABLE people; --";
    auto query = Query("SELECT * FROM people LIMIT 1");
    query->Open();
    query->Insert();
    query->FieldByName("name").SetAsString(hostile);
    query->FieldByName("city").SetAsString(bracketed);
    query->Post();
    query->ApplyUpdates();
    connector_->Transaction().CommitRetaining();

    EXPECT_EQ(db_.Scalar("SELECT name FROM people WHERE id = 4"), TVariant(hostile));
    EXPECT_EQ(db_.Scalar("SELECT city FROM people WHERE id = 4"), TVariant(bracketed));
    // A count of 4 shows that the table survived with its three seed rows plus the new one.
    EXPECT_EQ(Committed(), 4);
    for (const LiveStatement& statement : LiveInserts(connector_->Native()))
        EXPECT_THAT(statement.sql, Not(HasSubstr("O'Neil")));
}

TEST_F(SqlDbEngine, CommitRetainingCommitsAndRollbackUndoesTheRest) {
    // Opening the connector explicitly makes ExecuteDirect run inside its transaction, so the
    // observer still counts 3 until CommitRetaining.
    connector_->Open();
    connector_->ExecuteDirect("INSERT INTO people (name) VALUES ('one')");
    EXPECT_EQ(Committed(), 3);
    connector_->Transaction().CommitRetaining();
    EXPECT_EQ(Committed(), 4);

    connector_->ExecuteDirect("INSERT INTO people (name) VALUES ('two')");
    // Rollback discards only the work done after the last CommitRetaining.
    connector_->Transaction().Rollback();
    EXPECT_EQ(Committed(), 4);
    EXPECT_EQ(db_.Scalar("SELECT count(*) FROM people WHERE name = 'two'"), TVariant(int64_t{0}));

    // The transaction goes on being usable after both.
    connector_->ExecuteDirect("INSERT INTO people (name) VALUES ('three')");
    connector_->Transaction().CommitRetaining();
    EXPECT_EQ(Committed(), 5);
}

TEST_F(SqlDbEngine, ImplicitTransactionCommitsEachStatement) {
    // With stoUseImplicit each statement is committed as it runs. The observer therefore counts 4
    // at once, and Rollback has nothing to undo.
    connector_->Transaction().Options = {stoUseImplicit};
    connector_->ExecuteDirect("INSERT INTO people (name) VALUES ('one')");
    EXPECT_EQ(Committed(), 4);
    connector_->Transaction().Rollback();  // nothing left to undo
    EXPECT_EQ(Committed(), 4);
}

// Two of the three seed rows have a born date, so RowsAffected is 2. The update still needs a
// commit before the observer sees it.
TEST_F(SqlDbEngine, ExecSqlReportsTheRowsAffected) {
    auto query = Query("UPDATE people SET city = 'x' WHERE born IS NOT NULL");
    query->ExecSQL();
    EXPECT_EQ(query->RowsAffected(), 2);
    connector_->Transaction().CommitRetaining();
    EXPECT_EQ(db_.Scalar("SELECT count(*) FROM people WHERE city = 'x'"), TVariant(int64_t{2}));
}

// Each bad setting must fail at Open with a message naming its cause, and must leave the connector
// unconnected. The cases are no type, an unknown type name, a non-numeric port, and an unreachable
// path. A null database means the fixture's own file is used.
TEST_F(SqlDbEngine, BadConnectionSettingsFailAtOpenNamingTheCause) {
    struct {
        const char* connectorType;
        const char* params;
        const char* database;
        const char* message;
    } cases[] = {
        {"", "", nullptr, "No connector type"},
        {"SQLite", "", nullptr, "\"SQLite\""},
        {"SQLite3", "Port=fifty", nullptr, "\"fifty\""},
        {"SQLite3", "", "/nonexistent/dir/missing.db", "unable to open database file"},
    };
    for (const auto& c : cases) {
        TSQLConnector connector;
        connector.ConnectorType = c.connectorType;
        connector.Params.SetText(c.params);
        connector.DatabaseName = c.database ? c.database : db_.Path();
        try {
            connector.Open();
            ADD_FAILURE() << "opened with " << c.connectorType;
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_FALSE(connector.Connected());
    }
}

// The loader's library replaces the default only when its ConnectionType equals the connector
// type. The resulting load error names both the missing path and SQLite.
TEST_F(SqlDbEngine, LoaderLibraryIsUsedForItsConnectorTypeOnly) {
    const std::string wrong = "/nonexistent/dir/libsqlite3.so.0";
    connector_->Loader().LibraryName = wrong;
    connector_->Loader().Enabled = true;
    connector_->Loader().ConnectionType = "PostgreSQL";
    connector_->Open();  // the loader is meant for another connector type
    connector_->Close();

    connector_->Loader().ConnectionType = "SQLite3";
    try {
        connector_->Open();
        FAIL() << "the loader's library was not used";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr(wrong));
        EXPECT_THAT(e.what(), HasSubstr("SQLite"));
    }
    // Disabling the loader goes back to the default library, so Open succeeds again.
    connector_->Loader().Enabled = false;
    EXPECT_NO_THROW(connector_->Open());
}

// Closing the connector deactivates its queries and drops their cached rows that were never
// applied. Only the row posted after reopening reaches the table.
TEST_F(SqlDbEngine, ClosingTheConnectorClosesItsQueries) {
    auto query = Query("SELECT * FROM people LIMIT 1");
    query->Open();
    query->Insert();
    query->FieldByName("name").SetAsString("lost");
    query->Post();
    connector_->Close(true);
    EXPECT_FALSE(query->Active());

    // Reopened on a new native connection, it prepares its insert anew.
    query->Open();
    query->Insert();
    query->FieldByName("name").SetAsString("kept");
    query->Post();
    query->ApplyUpdates();
    connector_->Transaction().CommitRetaining();
    EXPECT_EQ(db_.Scalar("SELECT group_concat(name) FROM people WHERE id > 3"), TVariant("kept"));

    // Once the connector is released, the query has nothing to open on and raises EDatabaseError.
    connector_.reset();
    EXPECT_FALSE(query->Active());
    EXPECT_THROW(query->Open(), EDatabaseError);
}

// Only new rows can be posted. Editing or deleting a fetched row raises, and a query with no
// single target table cannot post even a new row.
TEST_F(SqlDbEngine, OnlyNewRowsOfOneTableCanBePosted) {
    auto query = Query("SELECT * FROM people");
    query->Open();
    query->Edit();
    query->FieldByName("name").SetAsString("changed");
    EXPECT_THROW(query->Post(), EDatabaseError);
    query->Cancel();
    EXPECT_THROW(query->Delete(), EDatabaseError);
    // The refused Delete left all three fetched rows in place.
    EXPECT_EQ(query->RecordCount(), 3);

    auto joined = Query("SELECT a.name FROM people a JOIN people b ON a.id = b.id");
    joined->Open();
    EXPECT_EQ(joined->TargetTable(), "");
    joined->Insert();
    joined->FieldByName("name").SetAsString("nowhere to go");
    EXPECT_THROW(joined->Post(), EDatabaseError);
}

// A row the server refuses stays in the cache, so each ApplyUpdates sends it again and fails
// again. Only closing the query drops it.
TEST_F(SqlDbEngine, RefusedRowStaysCachedUntilTheQueryCloses) {
    auto query = Query("SELECT * FROM people LIMIT 1");
    query->Open();
    query->Insert();
    // name is left unset, so its NOT NULL constraint refuses the row at ApplyUpdates, not at Post.
    query->FieldByName("city").SetAsString("no name");  // name is NOT NULL
    query->Post();
    EXPECT_THROW(query->ApplyUpdates(), drivers::DriverError);
    EXPECT_THROW(query->ApplyUpdates(), drivers::DriverError);  // still waiting

    // What the row importer does after a failed row: roll back, close, open again.
    connector_->Transaction().Rollback();
    query->Close();
    query->Open();
    query->Insert();
    query->FieldByName("name").SetAsString("next");
    query->Post();
    query->ApplyUpdates();
    connector_->Transaction().CommitRetaining();
    // A count of 4 shows that only the "next" row was committed, not the refused one.
    EXPECT_EQ(Committed(), 4);
}

}  // namespace
