/*
 * Tests the client that reads database metadata through a web service, run against a
 * FakeWebService backed by a SQLite test database with two tables. The fixture creates those
 * tables and points a connection info at the fake's URL with a token. Each test builds a
 * TQdClientWebService from that info, then checks both the lists it returns and the requests the
 * fake recorded. Replies set with Answer stand in for the database-backed ones, which lets tests
 * feed malformed or empty table and column texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeWebService.h"
#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdHttp.h"
#include "QdWebserviceMetadata.h"
#include "SqliteTestDatabase.h"

namespace {

using webtest::Cue;
using webtest::FakeWebService;

// Copies the items into a vector so gtest can compare them with a literal and print both on a
// mismatch.
std::vector<std::string> Items(const TStringList& list) { return list.Items(); }

class WebServiceReader : public ::testing::Test {
protected:
    void SetUp() override {
        database_.Run({"CREATE TABLE Customers (id INTEGER, name NVARCHAR(50), city VARCHAR(30))",
                       "CREATE TABLE Orders (id INTEGER, customer INTEGER)"});
        info_.SetDbType(dtSQLite);
        info_.SetWebServiceURL(service_.Url());
        // The slash, plus and equals signs test that the token reaches the Bearer header
        // unaltered.
        info_.SetWebServiceToken("tok/+en==");
    }

    testsupport::SqliteTestDatabase database_;
    // Declared after database_, so the database already exists when the fake service takes its
    // path.
    FakeWebService service_{{database_.Path()}};
    TQdDbConnectionInfo info_;
};

TEST_F(WebServiceReader, ReadsTablesAndColumnsFromTheService) {
    TQdClientWebService reader(info_);
    // Constructing the reader switches the connection info's type to dtWebService.
    EXPECT_EQ(info_.DbType(), dtWebService);

    EXPECT_EQ(Items(*reader.GetTablenames("ignored")), (std::vector<std::string>{"Customers", "Orders"}));
    const auto columns = reader.GetColumns("ignored", "Customers");
    ASSERT_EQ(columns->Count(), 3);
    // Index 1 is the name column; the Precision of 2 and Scale of 0 pin what the reader reports
    // for it.
    const TQdColumn& name = columns->Items(1);
    EXPECT_EQ(name.ColumnName, "name");
    EXPECT_EQ(name.DataType, "NVARCHAR");
    EXPECT_EQ(name.MaxLength, 50);
    EXPECT_TRUE(name.AllowNull);
    EXPECT_EQ(name.Precision, 2);
    EXPECT_EQ(name.Scale, 0);

    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/MelvaneCore/GetTableName");
    // The column request passes the table name as the objectname query parameter.
    EXPECT_EQ(requests[1].target, "/MelvaneCore/GetTableNameobject?objectname=Customers");
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer tok/+en==");
}

TEST_F(WebServiceReader, TakesEveryColumnAsPrimaryKeyWithOneRequest) {
    TQdClientWebService reader(info_);
    // Primary keys come from the column list, with every column counted as a key, so only one
    // request is made.
    EXPECT_EQ(Items(*reader.GetPrimaryKeys("", "Customers")), (std::vector<std::string>{"id", "name", "city"}));
    EXPECT_EQ(service_.Requests().size(), 1u);
}

TEST_F(WebServiceReader, ReadsTheFirstThreePartsOfAColumnText) {
    // The fourth part of the second text is ignored, and the null entry is skipped, which is why
    // the count is 2.
    service_.Answer(Cue{200, R"(["Name:nvarchar:50","Total:decimal:12:2:extra", null])"});
    TQdClientWebService reader(info_);
    const auto columns = reader.GetColumns("", "Any");
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ(columns->Items(0).ColumnName, "Name");
    EXPECT_EQ(columns->Items(0).DataType, "nvarchar");
    EXPECT_EQ(columns->Items(0).MaxLength, 50);
    EXPECT_EQ(columns->Items(1).ColumnName, "Total");
    EXPECT_EQ(columns->Items(1).DataType, "decimal");
    EXPECT_EQ(columns->Items(1).MaxLength, 12);
}

TEST_F(WebServiceReader, RefusesColumnTextsWithoutALength) {
    TQdClientWebService reader(info_);
    // Each text lacks a usable length: it is empty, not a number, missing, has trailing letters,
    // or is too large for an int. One bad entry after a valid one fails the whole list.
    for (const std::string text :
         {"Name:nvarchar:", "Name:nvarchar:fifty", "Name:nvarchar", "Name:nvarchar:5x", "Name:nvarchar:99999999999"}) {
        SCOPED_TRACE(text);
        service_.Answer(Cue{200, "[\"Id:int:4\",\"" + text + "\"]"});
        EXPECT_THROW(reader.GetColumns("", "Any"), EDatabaseError);
        service_.Answer(Cue{200, "[\"" + text + "\"]"});
        EXPECT_THROW(reader.GetPrimaryKeys("", "Any"), EDatabaseError);
    }
}

TEST_F(WebServiceReader, PassesServiceFailuresOn) {
    TQdClientWebService reader(info_);
    // The token is changed after the reader is built, yet the fake still rejects the request with
    // 401, so the token is read when each request is sent.
    info_.SetWebServiceToken("expired");
    try {
        reader.GetTablenames("");
        FAIL() << "the wrong token was accepted";
    } catch (const EQdHttpError& failure) {
        EXPECT_EQ(failure.Status(), 401);
    }
    // A nested array instead of a string makes the table list unreadable.
    service_.Answer(Cue{200, "[\"a\", [1]]"});
    EXPECT_THROW(reader.GetTablenames(""), EDatabaseError);
}

TEST_F(WebServiceReader, AnEmptyTableListGivesNoTables) {
    service_.Answer(Cue{200, "[]"});
    TQdClientWebService reader(info_);
    EXPECT_TRUE(reader.GetTablenames("")->IsEmpty());
}

TEST_F(WebServiceReader, AnswersWhatTheServiceCannotTellWithoutAsking) {
    TQdClientWebService reader(info_);
    EXPECT_EQ(Items(*reader.GetSchemas()), (std::vector<std::string>{"WebService"}));
    EXPECT_TRUE(reader.GetForeignKeys("s", "Customers")->IsEmpty());
    EXPECT_TRUE(reader.GetIndexes("s", "Customers")->IsEmpty());
    EXPECT_TRUE(reader.GetTriggers("s", "Customers")->IsEmpty());
    EXPECT_TRUE(reader.GetProcedureNames("s")->IsEmpty());
    EXPECT_TRUE(reader.GetProcedureParams("p")->IsEmpty());
    EXPECT_EQ(reader.GetProcedureText("p"), "");
    EXPECT_TRUE(reader.GetCatalogNames()->IsEmpty());
    // None of these calls needs the service, so the fake records no requests.
    EXPECT_TRUE(service_.Requests().empty());
}

}  // namespace
