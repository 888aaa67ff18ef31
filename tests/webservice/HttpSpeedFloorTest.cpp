// A reply that keeps trickling in is never silent long enough for the I/O time-out; the
// floor on the transfer speed is what ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "FakeWebService.h"
#include "QdDbConnectionInfo.h"
#include "QdHttp.h"
#include "SqliteTestDatabase.h"
#include "http/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using webtest::Cue;
using webtest::FakeWebService;

class SpeedFloor : public ::testing::Test {
protected:
    testsupport::SqliteTestDatabase database_;
    FakeWebService service_{{database_.Path()}};
};

TEST_F(SpeedFloor, EndsATrickleButNotASlowSteadyReply) {
    struct Case {
        const char* what;
        long floorBytesPerSecond;
        std::chrono::milliseconds pause;  // between the reply's bytes
        bool answered;
    };
    for (const Case& c : {Case{"10 bytes a second under a floor of 1 KiB", 1024, 100ms, false},
                          Case{"50 bytes a second over a floor of 5", 5, 20ms, true}}) {
        SCOPED_TRACE(c.what);
        const std::string body(60, 'x');
        service_.Answer(Cue{200, body, 0ms, false, c.pause});
        http::Request request;
        request.url = service_.Url() + "/rows";
        http::RequestOptions options;
        options.lowSpeedBytesPerSecond = c.floorBytesPerSecond;
        options.lowSpeedWindow = 1s;

        const auto started = Clock::now();
        if (c.answered) {
            EXPECT_EQ(http::Send(request, options).body, body);
            continue;
        }
        try {
            http::Send(request, options);
            ADD_FAILURE() << "the trickle was read to its end";
        } catch (const http::HttpError& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "GET " + request.url + " failed: the transfer ran slower than 1024 bytes a second for 1 s");
        }
        // The whole reply would take 6 s.
        EXPECT_LT(Clock::now() - started, 4s);
    }
}

// The floor is on by default, and its failure names the service without the login's
// credentials.
TEST_F(SpeedFloor, ALoginWhoseReplyTricklesFailsWithinSecondsByDefault) {
    service_.Answer(Cue{200, std::string(500, 't'), 0ms, false, 300ms});
    TQdDbConnectionInfo info(false);
    info.SetWebServiceURL(service_.Url());
    info.SetUsername("alice");
    info.SetPassword("pa55word");

    const auto started = Clock::now();
    try {
        TQdHttpUtils::RequestToken(info);
        ADD_FAILURE() << "the trickle was read to its end";
    } catch (const EQdHttpError& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find("GET " + service_.Url() +
                               "/MelvaneCore/GetToken failed: the transfer ran slower "
                               "than 1024 bytes a second for 10 s"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("pa55word"), std::string::npos) << message;
        EXPECT_EQ(failure.Status(), 0);
    }
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, 9s);
    EXPECT_LT(waited, 20s);  // the reply alone would take 150 s
}

}  // namespace
