/*
 * Checks the generic HTTP client against a fake web service backed by a temporary SQLite database.
 * It covers read time-outs, headers and binary bodies sent unchanged, refusal of headers that
 * could split a request, concurrent sends, and failure messages that hide credentials. Each
 * HttpExchange test gets a fresh database and service: it queues a Cue with service_.Answer,
 * sends, then reads what arrived through service_.Requests(). RedactUrl is checked on its own as
 * the function that strips addresses down to what failure messages may show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "FakeWebService.h"
#include "HttpRequests.h"
#include "SqliteTestDatabase.h"
#include "http/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using webtest::Cue;
using webtest::FailureOf;
using webtest::FakeWebService;
using webtest::GetRequest;

class HttpExchange : public ::testing::Test {
protected:
    testsupport::SqliteTestDatabase database_;
    // Members initialise in declaration order, so database_ exists before service_ is built from
    // its path; swapping the two declarations would hand the service a path from an unconstructed
    // object.
    FakeWebService service_{{database_.Path()}};
};

TEST_F(HttpExchange, IoTimeOutEndsASilentOrSlowAnswerOnly) {
    struct Case {
        const char* what;
        Cue cue;
        bool answered;
    };
    http::RequestOptions options;
    // All three cases share this 400 ms limit: a reply delayed 1500 ms and a reply that never
    // comes must fail, and one at 150 ms must arrive.
    options.ioTimeout = 400ms;
    for (const Case& c : {Case{"answer after the time-out", Cue{200, "late", 1500ms}, false},
                          Case{"no answer at all", Cue{200, "", 0ms, true}, false},
                          Case{"answer within the time-out", Cue{200, "soon", 150ms}, true}}) {
        SCOPED_TRACE(c.what);
        service_.Answer(c.cue);
        const auto started = std::chrono::steady_clock::now();
        const http::Request request = GetRequest(service_.Url() + "/slow");
        if (c.answered) {
            EXPECT_EQ(http::Send(request, options).body, "soon");
        } else {
            EXPECT_NE(FailureOf(request, options).find("I/O time-out of 400 ms"), std::string::npos);
            // 1200 ms is three times the time-out yet below the 1500 ms delay, so a client that
            // waited for the late answer fails here.
            EXPECT_LT(std::chrono::steady_clock::now() - started, 1200ms);
        }
    }
}

TEST_F(HttpExchange, SendsHeadersAndBodyAsGiven) {
    http::Request request;
    request.method = http::Method::Post;
    request.url = service_.Url() + "/echo";
    request.headers = {{"X-Value", "a=b c"}, {"X-Other", "d"}};
    // The explicit length keeps the embedded NUL and the bytes after it; built from the pointer
    // alone the string would end after "line\r\n".
    request.body = std::string("line\r\n\0binary", 14);
    service_.Answer(Cue{201, "made"});

    const http::Response response = http::Send(request);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "made");
    ASSERT_EQ(service_.Requests().size(), 1u);
    const webtest::LoggedRequest seen = service_.Requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.Header("X-Value"), "a=b c");
    EXPECT_EQ(seen.Header("X-Other"), "d");
    // Comparing with the full body proves the CR LF and NUL bytes reached the service unaltered.
    EXPECT_EQ(seen.body, *request.body);
}

TEST_F(HttpExchange, RefusesHeadersThatWouldSplitTheRequest) {
    for (const http::Header& header :
         {http::Header{"X-Token", "abc\r\nX-Forged: 1"}, http::Header{"X-Token", "abc\nX-Forged: 1"},
          http::Header{"X Token", "abc"}, http::Header{"", "abc"}}) {
        http::Request request = GetRequest(service_.Url() + "/headers");
        request.headers = {header};
        const std::string failure = FailureOf(request, {});
        EXPECT_EQ(failure.find("abc"), std::string::npos) << failure;  // values may be credentials
    }
    // Refusal happens before anything goes out, so none of the four cases reaches the service.
    EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(HttpExchange, RequestsRunOnManyThreadsAtOnce) {
    std::vector<std::future<http::Response>> replies;
    for (int i = 0; i < 8; ++i)
        replies.push_back(std::async(std::launch::async, [this] {
            return http::Send(GetRequest(service_.Url() + "/MelvaneCore/GetDatabaseType"));
        }));
    // get() rethrows any HttpError raised on a thread, which fails the test.
    for (auto& reply : replies) EXPECT_EQ(reply.get().body, "SQLite");
}

TEST(HttpFailures, NameTheAddressWithoutCredentials) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(webtest::ClosedPort());
    const std::string failure =
        FailureOf(GetRequest("http://bob:pa55@" + origin.substr(7) + "/login?Password=pa55#top"), {});
    EXPECT_NE(failure.find("GET " + origin + "/login failed"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("pa55"), std::string::npos) << failure;
}

TEST(HttpFailures, RefuseOtherSchemes) {
    EXPECT_THROW(http::Send(GetRequest("file:///etc/hostname")), http::HttpError);
}

TEST(RedactUrl, DropsUserInformationQueryAndFragment) {
    // The '@' inside "p@ss" shows user info ends at the last '@' before the path, leaving
    // "host:8443".
    EXPECT_EQ(http::RedactUrl("https://u:p@ss@host:8443/a/b?Password=x&y=1#f"), "https://host:8443/a/b");
    EXPECT_EQ(http::RedactUrl("http://host/base?x"), "http://host/base");
    // An '@' after the path starts is not user info and stays.
    EXPECT_EQ(http::RedactUrl("http://host/me@home"), "http://host/me@home");
    EXPECT_EQ(http::RedactUrl("http://u:p@host"), "http://host");
}

}  // namespace
