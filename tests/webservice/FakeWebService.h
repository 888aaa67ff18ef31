#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificates.h"

namespace httplib {
class Server;
}

namespace webtest {

// One request as the service received it.
struct LoggedRequest {
    std::string method;
    std::string target;  // path and query as sent, still percent-encoded
    std::string path;
    std::multimap<std::string, std::string> params;   // the query, decoded
    std::multimap<std::string, std::string> headers;  // names as sent
    std::string body;

    // The first header of that name (compared without regard to case); "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// What the service answers the next request with, in place of its routes.
struct Cue {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool silent = false;  // no answer at all while the service runs
    // When set, the body goes out one byte at a time, this far apart: a reply that is
    // never silent for long and still takes for ever.
    std::chrono::milliseconds trickle{0};
};

// The web service the client speaks to, on 127.0.0.1 over HTTP or HTTPS. It implements
// every route of the protocol over an SQLite database file: the login checks user name
// and password and answers the token; every other route but the server kind checks the
// bearer token; the query routes decode the Base64 SQL and answer rows as JSON objects
// (INTEGER and REAL as numbers), or an object with "message" and "rowsAffected" for a
// statement without rows. It logs every request and answers cues before routes.
class FakeWebService {
public:
    struct Settings {
        std::string databaseFile;  // the SQLite file the query routes work on
        std::string username = "alice";
        std::string password = "s3cret";
        std::string token = "tok/+en==";                 // Base64 padding at the end, as tokens often have
        const ServerCertificate* certificate = nullptr;  // HTTPS when set
    };

    explicit FakeWebService(Settings settings);
    ~FakeWebService();
    FakeWebService(const FakeWebService&) = delete;
    FakeWebService& operator=(const FakeWebService&) = delete;

    // "http://127.0.0.1:<port>" or "https://...".
    std::string Url() const;

    // Cues are used in the order given, one per request.
    void Answer(Cue cue);
    std::vector<LoggedRequest> Requests() const;
    void ClearLog();

private:
    struct Reply {
        int status;
        std::string body;
        std::chrono::milliseconds trickle{0};
    };
    Reply Dispatch(const LoggedRequest& request);
    Reply Route(const LoggedRequest& request);
    Reply RunQuery(const LoggedRequest& request);
    bool Authorised(const LoggedRequest& request) const;
    // Waits `delay`, or until the service stops when `forever`; false once it stops.
    bool Wait(std::chrono::milliseconds delay, bool forever);

    Settings settings_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread listener_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::deque<Cue> cues_;
    std::vector<LoggedRequest> log_;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort();

}  // namespace webtest
