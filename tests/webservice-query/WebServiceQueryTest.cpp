/*
 * Checks how a query on a web-service description talks to the fake service. Open and Reopen on a
 * query with no table send nothing and only keep the SQL text; ExecSQL posts that text and loads
 * the rows it is answered with. A query tied to a table description fetches the table's display
 * SELECT whatever text Open gets. The service's request log, cleared before each step, shows what
 * was sent. Failed requests must keep the rows already loaded, and posting a row must be refused
 * without any request.
 */
#include <string>

#include "QdQuery.h"
#include "QdTableInfo.h"
#include "WebServiceFixture.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

using webtest::Cue;
using webtest::LoggedRequest;

// It omits price, so a query reading it has two fields.
const std::string kDisplaySelect = "SELECT id, name FROM Products ORDER BY id";

using WebServiceQuery = WebServiceDescription;

TEST_F(WebServiceQuery, WithoutATableOpenSendsNothingAndExecSqlSendsItsText) {
    // The same behaviour is expected on every engine setting, deBuffer and deNone included; the
    // SCOPED_TRACE number names the failing one.
    for (const TQdDatabaseEngineType engine : {deSqlDB, deZeos, deBuffer, deNone}) {
        SCOPED_TRACE(static_cast<int>(engine));
        info_.SetDbEngineType(engine);
        service_.ClearLog();
        TQdQuery query(info_);
        ASSERT_NE(query.GetDataset(), nullptr);
        ASSERT_NE(query.SQL(), nullptr);

        EXPECT_NO_THROW(query.Open("SELECT * FROM Products"));
        EXPECT_NO_THROW(query.Reopen());
        EXPECT_TRUE(service_.Requests().empty());
        EXPECT_FALSE(query.GetDataset()->Active());
        EXPECT_EQ(query.FieldCount(), 0);
        EXPECT_EQ(query.RecordCount(), 0);
        // Lines of the SQL text end in CR LF, so one line is stored with a trailing CR LF.
        EXPECT_EQ(query.SQL()->Text(), "SELECT * FROM Products\r\n");

        // A SELECT sent as a statement answers its rows.
        query.ExecSQL();
        // The SQL goes both as the percent-encoded Sendquery parameter and as the body; the fake
        // service answers 400 when the two differ.
        const LoggedRequest seen = OnlyRequest();
        const std::string body = TQdHttpUtils::QueryBody(query.SQL()->Text());
        EXPECT_EQ(seen.target, "/MelvaneCore/Sendquery?Sendquery=" + TQdHttpUtils::UrlEncode(body));
        EXPECT_EQ(seen.body, body);
        ASSERT_EQ(query.RecordCount(), 2);
        // Field names match without regard to case: NAME finds the name column.
        EXPECT_EQ(query.FieldByName("NAME").AsString(), "Tea");
        query.Next();
        EXPECT_EQ(query.FieldByName("name").AsString(), "Jam");
        // The reply was loaded without connecting either the SQLdb or the Zeos connection.
        EXPECT_FALSE(info_.SqlConnection()->Connected() || info_.ZeosConnection()->Connected());
    }
}

TEST_F(WebServiceQuery, ExecSqlRunsStatementsSetThroughSql) {
    TQdQuery query(info_);
    query.SQL()->SetText("UPDATE Products SET price = 3 WHERE id = 1");
    query.ExecSQL();
    // The statement arrives with the CR LF the SQL text appends, and the reply's rowsAffected
    // becomes a field of the result.
    EXPECT_EQ(OnlyRequest().body, TQdHttpUtils::QueryBody("UPDATE Products SET price = 3 WHERE id = 1\r\n"));
    EXPECT_EQ(query.FieldByName("rowsAffected").AsString(), "1");

    query.SQL()->SetText("SELECT price FROM Products WHERE id = 1");
    query.ExecSQL();
    EXPECT_EQ(query.FieldByName("price").AsString(), "3");
}

// The query a table description makes for itself, and one that the caller links to a
// table description, both read the table's display SELECT.
TEST_F(WebServiceQuery, AQueryOfATableFetchesItsDisplaySelectWhateverOpenIsGiven) {
    TQdTableInfos tables(nullptr, &info_);
    TQdTableInfo& table = tables.Add();
    table.SQLForDisplay = kDisplaySelect;
    TQdQuery linked(info_);
    linked.SetTableInfo(&table);
    // The table's own query links back to its description, as SetTableInfo links the second one.
    ASSERT_EQ(table.Query()->TableInfo(), &table);

    for (TQdQuery* query : {table.Query(), &linked}) {
        service_.ClearLog();
        // The text given to Open is kept in SQL but not sent: the body carries the display SELECT,
        // and the target has no query parameter.
        query->Open("SELECT something FROM elsewhere");
        const LoggedRequest seen = OnlyRequest();
        EXPECT_EQ(seen.target, "/MelvaneCore/Sendquery");
        EXPECT_EQ(seen.body, TQdHttpUtils::QueryBody(kDisplaySelect));
        EXPECT_EQ(query->SQL()->Text(), "SELECT something FROM elsewhere\r\n");
        EXPECT_EQ(query->FieldCount(), 2);
        EXPECT_EQ(query->RecordCount(), 2);
        EXPECT_EQ(query->FieldByName("name").AsString(), "Tea");
        // price is absent because the display SELECT names only id and name.
        EXPECT_EQ(query->FindField("price"), nullptr);

        query->Close();
        EXPECT_FALSE(query->GetDataset()->Active());
    }

    // A row added directly to the database shows up after Reopen, so Reopen fetches again rather
    // than keeping the earlier reply.
    database_.Run({"INSERT INTO Products VALUES (3, 'Oil', 9)"});
    service_.ClearLog();
    linked.Reopen();
    EXPECT_EQ(OnlyRequest().body, TQdHttpUtils::QueryBody(kDisplaySelect));
    EXPECT_EQ(linked.RecordCount(), 3);
}

TEST_F(WebServiceQuery, AFailedRequestLeavesTheEarlierRows) {
    TQdTableInfos tables(nullptr, &info_);
    TQdTableInfo& table = tables.Add();
    table.SQLForDisplay = kDisplaySelect;
    TQdQuery& query = *table.Query();
    // Loads the two display rows first; each case below must leave them in place.
    query.Open("");

    struct Case {
        const char* what;
        Cue cue;
        void (*run)(TQdQuery&);
    };
    const auto reopen = [](TQdQuery& q) { q.Reopen(); };
    const auto open = [](TQdQuery& q) { q.Open("SELECT 1"); };
    const auto exec = [](TQdQuery& q) { q.ExecSQL(); };
    // Each cue answers only the next request: an error status, a cut-off JSON array, and an array
    // whose objects have different keys.
    for (const Case& c :
         {Case{"refused fetch", Cue{500, R"({"error":"no such table"})"}, reopen},
          Case{"fetch answered with invalid JSON", Cue{200, R"([{"id":1)"}, open},
          Case{"statement answered with rows of different shapes", Cue{200, R"([{"a":1},{"b":2}])"}, exec}}) {
        SCOPED_TRACE(c.what);
        service_.Answer(c.cue);
        EXPECT_THROW(c.run(query), EDatabaseError);
        // First rewinds before the name check, so it reads row 1 wherever the failed call left the
        // cursor.
        ASSERT_EQ(query.FieldCount(), 2);
        ASSERT_EQ(query.RecordCount(), 2);
        query.GetDataset()->First();
        EXPECT_EQ(query.FieldByName("name").AsString(), "Tea");
    }
}

// The service takes no row changes: a post must not look as if a row had been saved.
TEST_F(WebServiceQuery, PostIsRefusedAndNoRowCountIsClaimed) {
    TQdTableInfos tables(nullptr, &info_);
    TQdTableInfo& table = tables.Add();
    table.SQLForDisplay = kDisplaySelect;
    TQdQuery& query = *table.Query();
    query.Open("");
    service_.ClearLog();

    query.Insert();
    query.FieldByName("name").SetAsString("Salt");
    EXPECT_THROW(query.Post(), EDatabaseError);
    // ApplyUpdates must neither throw nor send a request.
    EXPECT_NO_THROW(query.ApplyUpdates());
    EXPECT_TRUE(service_.Requests().empty());
    // Cancel drops the refused insert, leaving the two fetched rows.
    query.GetDataset()->Cancel();
    EXPECT_EQ(query.RecordCount(), 2);

    query.SQL()->SetText("DELETE FROM Products WHERE id = 2");
    query.ExecSQL();
    // The fake service's reply to a DELETE carries rowsAffected, yet the query reports -1.
    EXPECT_EQ(query.RowsAffected(), -1);
}

}  // namespace
