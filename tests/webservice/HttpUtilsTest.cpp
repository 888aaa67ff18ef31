/*
 * Tests the layer that talks to the web service: URL-encoding, the base64 JSON query body, the
 * login that fetches a token, catalogue and query requests carrying that token as a bearer header,
 * and turning replies into a TMemDataset. The WebService fixture fills a Products table, starts
 * the fake service with deliberately awkward credentials and token, and points a connection info
 * at it. Tests either let the service answer from the database or queue a Cue, then read back
 * service_.Requests(). Several tests check that failures leave the dataset unchanged and never
 * reveal the password or token.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FakeWebService.h"
#include "QdDbConnectionInfo.h"
#include "QdHttp.h"
#include "QdTableInfo.h"
#include "SqliteTestDatabase.h"
#include "data/MemDataset.h"

namespace {

using namespace std::chrono_literals;
using webtest::Cue;
using webtest::FakeWebService;
using webtest::LoggedRequest;

// Names that break a query string unless every special character is encoded.
const std::string kAwkwardUser = "al ice&x=1#?\xC3\xBC+";
// Query separators, a percent sign and non-ASCII UTF-8 bytes: any character left unencoded would
// change the parameters the service parses.
const std::string kAwkwardPassword = "p&ss=w#rd ?%\xE2\x82\xAC";
// '/', '+' and '=' must reach the Authorization header exactly, so the token may not be encoded or
// trimmed inside.
const std::string kToken = "tok/+en==";

// Runs `action`, which must raise EQdHttpError, and hands the error back.
template <typename Action>
EQdHttpError FailureOf(Action action) {
    // Only EQdHttpError is caught; any other exception escapes and fails the test on its own.
    try {
        action();
    } catch (const EQdHttpError& failure) {
        return failure;
    }
    ADD_FAILURE() << "no EQdHttpError";
    return EQdHttpError("", -1, "");
}

std::string FirstValue(TMemDataset& dataset, const std::string& field) {
    // FieldByName reads the current record, so the cursor is moved to the first one before
    // reading.
    dataset.First();
    return dataset.FieldByName(field).AsString();
}

class WebService : public ::testing::Test {
protected:
    void SetUp() override {
        // Row 1 has a NULL note and a fractional price; row 2 has a 300-character name and a whole
        // price, so types and long text are both exercised.
        database_.Run({"CREATE TABLE Products (id INTEGER PRIMARY KEY, name NVARCHAR(50), price REAL, note TEXT)",
                       "INSERT INTO Products VALUES (1, 'Tea', 2.5, NULL)",
                       "INSERT INTO Products VALUES (2, '" + std::string(300, 'n') + "', 10, 'long name')"});
        info_.SetWebServiceURL(service_.Url());
        info_.SetUsername(kAwkwardUser);
        info_.SetPassword(kAwkwardPassword);
        // With the token already set, catalogue and query calls run without a login first.
        info_.SetWebServiceToken(kToken);
        table_.SQLForDisplay = "SELECT id, name, price, note FROM Products ORDER BY id";
    }

    LoggedRequest OnlyRequest() const {
        const auto requests = service_.Requests();
        // Exactly one request is expected; on an empty log a default LoggedRequest is returned so
        // the later checks fail instead of reading past the end.
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? LoggedRequest{} : requests.front();
    }

    // A dataset holding one earlier row, to see whether a failed query touched it.
    static std::unique_ptr<TMemDataset> EarlierRows() { return TQdHttpUtils::JsonToDataset(R"([{"kept":"earlier"}])"); }

    testsupport::SqliteTestDatabase database_;
    // The service is given the same credentials and token the info carries, so it accepts both the
    // login and the bearer header.
    FakeWebService service_{{database_.Path(), kAwkwardUser, kAwkwardPassword, kToken}};
    TQdDbConnectionInfo info_;
    TQdTableInfo table_{nullptr};
};

TEST(UrlEncode, EncodesAllButLettersDigitsAndAFewSigns) {
    // These pass unchanged; the next line shows '_' and '~' are encoded too, for example '_'
    // becomes %5F.
    EXPECT_EQ(TQdHttpUtils::UrlEncode("Az09!$'()*,-."), "Az09!$'()*,-.");
    EXPECT_EQ(TQdHttpUtils::UrlEncode(" &#=?+%/_~"), "%20%26%23%3D%3F%2B%25%2F%5F%7E");
    // Each byte of a multi-byte character is encoded on its own, with uppercase hex.
    EXPECT_EQ(TQdHttpUtils::UrlEncode("\xC3\xBC\r"), "%C3%BC%0D");
    EXPECT_EQ(TQdHttpUtils::UrlEncode(""), "");
}

TEST(QueryBody, IsTheBase64OfTheSqlInTheProtocolsLayout) {
    // "SELECT 1" is 8 bytes: two full 3-byte groups plus 2 left over give 12 characters ending in
    // one '='.
    EXPECT_EQ(TQdHttpUtils::QueryBody("SELECT 1"), R"({ "sendQuerry":"U0VMRUNUIDE="})");
    EXPECT_EQ(TQdHttpUtils::QueryBody(""), R"({ "sendQuerry":""})");
    // One, two and three input bytes give two, one and no '=' pads.
    EXPECT_EQ(TQdHttpUtils::QueryBody("a"), R"({ "sendQuerry":"YQ=="})");
    EXPECT_EQ(TQdHttpUtils::QueryBody("ab"), R"({ "sendQuerry":"YWI="})");
    EXPECT_EQ(TQdHttpUtils::QueryBody("abc"), R"({ "sendQuerry":"YWJj"})");
    // The '/' in the result shows the standard base64 alphabet, not the URL-safe one.
    EXPECT_EQ(TQdHttpUtils::QueryBody("\xC3\xA9\xFF"), R"({ "sendQuerry":"w6n/"})");
}

TEST_F(WebService, LoginSendsTheCredentialsWholeAndTrimsTheToken) {
    // The token arrives wrapped in CR LF and a space, which RequestToken must trim away.
    service_.Answer(Cue{200, "\r\n " + kToken + "\r\n"});
    EXPECT_EQ(TQdHttpUtils::RequestToken(info_), kToken);
    const LoggedRequest seen = OnlyRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/MelvaneCore/GetToken");
    // params holds the decoded query pairs, so equality proves every awkward character arrived
    // intact and nothing such as "x=1" split off as a parameter of its own.
    EXPECT_EQ(seen.params,
              (std::multimap<std::string, std::string>{{"Password", kAwkwardPassword}, {"Username", kAwkwardUser}}));
    // Login carries the credentials in the query only.
    EXPECT_FALSE(seen.HasHeader("Authorization"));

    // Through the service's own login route.
    EXPECT_EQ(TQdHttpUtils::RequestToken(info_), kToken);
    EXPECT_EQ(TQdHttpUtils::RequestDatabaseType(info_), "SQLite");
}

TEST_F(WebService, LoginRefusesTokensThatCouldForgeHeaders) {
    for (const std::string& reply :
         {std::string("abc\r\nX-Forged: 1"), std::string("ab\rc"), std::string("a\x7F"), std::string(" \r\n")}) {
        service_.Answer(Cue{200, reply});
        const EQdHttpError failure = FailureOf([&] { TQdHttpUtils::RequestToken(info_); });
        EXPECT_NE(std::string(failure.what()).find("token"), std::string::npos);
    }

    service_.ClearLog();
    // A stored token with a CR is refused before any request is built, so the cleared log stays
    // empty.
    info_.SetWebServiceToken("abc\rX-Forged=1");
    FailureOf([&] { TQdHttpUtils::RequestTableList(info_); });
    EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(WebService, LoginFailuresNeverShowThePassword) {
    const std::string encoded = TQdHttpUtils::UrlEncode(kAwkwardPassword);
    auto expectNoPassword = [&](const EQdHttpError& failure) {
        // Both the message and the body are searched, for the raw and the URL-encoded password.
        for (const std::string& text : {std::string(failure.what()), failure.Body()}) {
            EXPECT_EQ(text.find(kAwkwardPassword), std::string::npos) << text;
            EXPECT_EQ(text.find(encoded), std::string::npos) << text;
        }
    };

    // A service that echoes the address it was asked for.
    info_.SetPassword("wrong " + kAwkwardPassword);
    // The service answers the wrong password with its own 401.
    const EQdHttpError refused = FailureOf([&] { TQdHttpUtils::RequestToken(info_); });
    EXPECT_EQ(refused.Status(), 401);
    info_.SetPassword(kAwkwardPassword);
    // This 404 body echoes the password raw and encoded; the error must scrub both.
    service_.Answer(
        Cue{404, "Cannot GET /MelvaneCore/GetToken?Username=x&Password=" + encoded + " (" + kAwkwardPassword + ")"});
    const EQdHttpError echoed = FailureOf([&] { TQdHttpUtils::RequestToken(info_); });
    EXPECT_EQ(echoed.Status(), 404);
    // The message names the route without its query string.
    EXPECT_NE(std::string(echoed.what()).find("GET " + service_.Url() + "/MelvaneCore/GetToken with status 404"),
              std::string::npos)
        << echoed.what();
    expectNoPassword(echoed);

    // A closed port means no HTTP reply at all, hence status 0.
    info_.SetWebServiceURL("http://127.0.0.1:" + std::to_string(webtest::ClosedPort()));
    const EQdHttpError unreachable = FailureOf([&] { TQdHttpUtils::RequestToken(info_); });
    EXPECT_EQ(unreachable.Status(), 0);
    EXPECT_EQ(std::string(unreachable.what()).find("Username="), std::string::npos) << unreachable.what();
    EXPECT_NE(std::string(unreachable.what()).find(info_.WebServiceURL() + "/MelvaneCore/GetToken failed"),
              std::string::npos)
        << unreachable.what();
    expectNoPassword(unreachable);
}

TEST_F(WebService, RefusedRequestsNeverShowTheToken) {
    service_.Answer(Cue{403, "token " + kToken + " has expired"});
    const EQdHttpError failure = FailureOf([&] { TQdHttpUtils::RequestTableList(info_); });
    EXPECT_EQ(failure.Status(), 403);
    EXPECT_EQ(std::string(failure.what()).find(kToken), std::string::npos) << failure.what();
    // The token in the reply body is replaced by "***", while the rest of the body is kept.
    EXPECT_EQ(failure.Body(), "token *** has expired");
}

TEST_F(WebService, CatalogueRequestsCarryTheWholeBearerTokenAndEncodedName) {
    // No cue is queued, so the service lists the tables from the database.
    EXPECT_EQ(TQdHttpUtils::RequestTableList(info_), R"(["Products"])");
    // '&', "objectname=", '#' and '?' would each break the query if left raw; it must arrive as a
    // single objectname value.
    const std::string awkwardTable = "Order Details&objectname=x#?\xC3\xBC";
    service_.Answer(Cue{200, "[]"});
    TQdHttpUtils::RequestColumnList(info_, awkwardTable);

    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    // target is path plus query, so this equality shows the table list request carries no query.
    EXPECT_EQ(requests[0].target, "/MelvaneCore/GetTableName");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + kToken);
    EXPECT_EQ(requests[1].path, "/MelvaneCore/GetTableNameobject");
    EXPECT_EQ(requests[1].params, (std::multimap<std::string, std::string>{{"objectname", awkwardTable}}));
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer " + kToken);
}

TEST_F(WebService, SendQueryFetchesTheDisplaySelectIntoTheDataset) {
    auto dataset = EarlierRows();
    // The result replaces the single earlier row held by the dataset.
    TQdHttpUtils::SendQuery(&table_, info_, dataset.get());

    const LoggedRequest seen = OnlyRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/MelvaneCore/Sendquery");
    EXPECT_EQ(seen.Header("Authorization"), "Bearer " + kToken);
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, TQdHttpUtils::QueryBody(table_.SQLForDisplay));

    ASSERT_EQ(dataset->FieldCount(), 4);
    // id holds only whole numbers, so it is typed large-integer; name is text, so wide string.
    EXPECT_EQ(dataset->Fields(0).DataType(), ftLargeint);
    EXPECT_EQ(dataset->Fields(1).DataType(), ftWideString);
    EXPECT_EQ(dataset->Fields(2).DataType(), ftFMTBcd);  // 2.5 and 10.0: numbers, not all whole
    EXPECT_EQ(dataset->RecordCount(), 2);
    EXPECT_TRUE(dataset->FieldByName("note").IsNull());
    dataset->Last();
    EXPECT_EQ(dataset->FieldByName("name").AsString(), std::string(300, 'n'));
    // The REAL 10 comes back as "10.0", and the decimal field keeps that text.
    EXPECT_EQ(dataset->FieldByName("price").AsString(), "10.0");
    // The earlier "kept" field is gone, so the dataset was replaced, not extended.
    EXPECT_EQ(dataset->FindField("kept"), nullptr);
}

TEST_F(WebService, ExecuteQuerySendsTheStatementInQueryAndBody) {
    const std::string sql = "INSERT INTO Products (id, name) VALUES (3, 'Caf\xC3\xA9 & more?')";
    auto dataset = EarlierRows();
    TQdHttpUtils::ExecuteQuery(sql, info_, dataset.get());

    const LoggedRequest seen = OnlyRequest();
    const std::string body = TQdHttpUtils::QueryBody(sql);
    EXPECT_EQ(seen.method, "POST");
    // The body is URL-encoded into the query and also sent as the request body.
    EXPECT_EQ(seen.target, "/MelvaneCore/Sendquery?Sendquery=" + TQdHttpUtils::UrlEncode(body));
    EXPECT_EQ(seen.params, (std::multimap<std::string, std::string>{{"Sendquery", body}}));
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.Header("Authorization"), "Bearer " + kToken);
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    // An INSERT reply yields a row whose rowsAffected is 1.
    EXPECT_EQ(FirstValue(*dataset, "rowsAffected"), "1");

    TQdHttpUtils::ExecuteQuery("SELECT name FROM Products WHERE id = 3", info_, dataset.get());
    // A SELECT through ExecuteQuery also fills the dataset, and the non-ASCII text and '&'
    // round-trip intact.
    EXPECT_EQ(FirstValue(*dataset, "name"), "Caf\xC3\xA9 & more?");
}

TEST_F(WebService, FailedQueriesLeaveTheDatasetAsItWas) {
    struct Case {
        const char* what;
        Cue cue;
        long status;
    };
    // An error status keeps its status; malformed JSON or rows with different members may surface
    // as EDatabaseError or as EQdHttpError with -1; no answer gives status 0.
    for (const Case& c : {Case{"error status", Cue{500, R"([{"error":"no such table"}])"}, 500},
                          Case{"invalid JSON", Cue{200, R"([{"id":1)"}, -1},
                          Case{"a row without the first row's member", Cue{200, R"([{"a":1},{"b":2}])"}, -1},
                          Case{"no answer within 2000 ms", Cue{200, "", 0ms, true}, 0}}) {
        SCOPED_TRACE(c.what);
        auto dataset = EarlierRows();
        service_.Answer(c.cue);
        try {
            TQdHttpUtils::SendQuery(&table_, info_, dataset.get());
            ADD_FAILURE() << "the query succeeded";
        } catch (const EQdHttpError& failure) {
            EXPECT_EQ(failure.Status(), c.status);
        } catch (const EDatabaseError&) {
            EXPECT_EQ(c.status, -1);
        }
        // In every case the one earlier field and row survive, so the dataset is replaced only
        // after a reply converts.
        ASSERT_EQ(dataset->FieldCount(), 1);
        EXPECT_EQ(FirstValue(*dataset, "kept"), "earlier");
        EXPECT_EQ(dataset->RecordCount(), 1);
    }
}

TEST_F(WebService, WithoutADatasetNothingIsSent) {
    // A null dataset makes both calls return without sending anything.
    TQdHttpUtils::SendQuery(&table_, info_, nullptr);
    TQdHttpUtils::ExecuteQuery("DELETE FROM Products", info_, nullptr);
    EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(WebService, StatusDecidesWhetherTheReplyIsAnAnswer) {
    struct Case {
        const char* method;
        int status;
        bool answer;
    };
    // GET accepts only 200; POST accepts 200 and 201; 203, 302, 404 and 500 raise with the status
    // and body.
    for (const Case& c :
         {Case{"GET", 200, true}, Case{"GET", 203, false}, Case{"GET", 404, false}, Case{"POST", 200, true},
          Case{"POST", 201, true}, Case{"POST", 302, false}, Case{"POST", 500, false}}) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        service_.Answer(Cue{c.status, "reply " + std::to_string(c.status)});
        const std::string url = service_.Url() + "/any";
        if (c.answer) {
            EXPECT_EQ(TQdHttpUtils::HttpRequest(c.method, url, "", ""), "reply " + std::to_string(c.status));
        } else {
            const EQdHttpError failure = FailureOf([&] { TQdHttpUtils::HttpRequest(c.method, url, "", ""); });
            EXPECT_EQ(failure.Status(), c.status);
            EXPECT_EQ(failure.Body(), "reply " + std::to_string(c.status));
            // The message carries the status followed by the reply body.
            EXPECT_NE(std::string(failure.what()).find("status " + std::to_string(c.status) + ": reply"),
                      std::string::npos)
                << failure.what();
        }
    }
}

TEST_F(WebService, HeaderTextAndBodyBecomeTheRequest) {
    service_.Answer(Cue{200, "ok"});
    // Header text is CR-separated Name=Value lines: empty and blank lines are skipped, the first
    // '=' splits so X-One gets "a=b", and a body of whitespace alone arrives empty.
    TQdHttpUtils::HttpRequest("POST", service_.Url() + "/any", "X-One=a=b\r\r  \rX-Two= c \r", " \r\n\t");
    const LoggedRequest seen = OnlyRequest();
    EXPECT_EQ(seen.Header("X-One"), "a=b");
    EXPECT_EQ(seen.Header("X-Two"), "c");  // the server drops the blanks around a value
    EXPECT_EQ(seen.body, "");

    service_.ClearLog();
    // PUT, a lowercase method, a line without '=', and LF as a separator are each refused before
    // sending.
    for (const auto& [method, headers] :
         {std::pair<std::string, std::string>{"PUT", ""}, {"get", ""}, {"GET", "Bearer abc"}, {"GET", "X-A=1\nX-B=2"}})
        FailureOf([&] { TQdHttpUtils::HttpRequest(method, service_.Url() + "/any", headers, "body"); });
    EXPECT_TRUE(service_.Requests().empty());
}

}  // namespace
