#include "FakeWebService.h"

#include <httplib.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace webtest {

namespace {

// Compares byte by byte after lowering each ASCII letter; strings of different length never match.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Shifts six bits per character into an accumulator and emits a byte whenever eight or more are
// pending: four characters carry 24 bits and give three bytes, two characters carry 12 bits and
// give one byte with four bits dropped. Decoding stops at the first '=', and any character outside
// the alphabet, whitespace included, throws.
std::string DecodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const auto value = alphabet.find(c);
        if (value == std::string::npos) throw std::runtime_error("not Base64");
        // Bits shifted past the top are never needed, since each byte is taken from just above the
        // pending count, which stays below eight.
        bits = bits << 6 | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return bytes;
}

// An SQLite connection for one request.
class Database {
public:
    // Opens read-write without SQLITE_OPEN_CREATE, so a missing file throws instead of creating an
    // empty database.
    explicit Database(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file);
    }
    // Each route builds its own Database, so the connection closes when the request is answered.
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The rows of `sql` as JSON objects, or the statement's effect when it has no columns.
    nlohmann::ordered_json Run(const std::string& sql) const {
        // sqlite3_prepare_v2 compiles only the first statement; the tail pointer is not kept, so
        // text after it is ignored.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // The column count comes from the prepared statement, so a SELECT matching no rows answers
        // an empty array, not the statement-effect object.
        const int columns = sqlite3_column_count(statement);
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(statement, c);
                // Values keep SQLite's storage class: INTEGER and REAL become JSON numbers, NULL
                // becomes null, and TEXT and BLOB are both read as text.
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER: row[name] = sqlite3_column_int64(statement, c); break;
                    case SQLITE_FLOAT: row[name] = sqlite3_column_double(statement, c); break;
                    case SQLITE_NULL: row[name] = nullptr; break;
                    default: row[name] = reinterpret_cast<const char*>(sqlite3_column_text(statement, c)); break;
                }
            }
            rows.push_back(std::move(row));
        }
        // The error text is read before finalizing, while it is still the connection's latest, and
        // thrown only after the statement is released.
        const std::string failure = step == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        if (!failure.empty()) throw std::runtime_error(failure);
        if (columns > 0) return rows;
        // A statement without columns, such as an UPDATE, answers {"message":"Command
        // executed","rowsAffected":n}, with n from sqlite3_changes on this connection.
        return {{"message", "Command executed"}, {"rowsAffected", sqlite3_changes(db_)}};
    }

    // Picks one column of every row by position in the ordered object: strings as they are, null
    // as "", numbers by their JSON text, so 2.5 gives "2.5".
    std::vector<std::string> Strings(const std::string& sql, int column) const {
        std::vector<std::string> texts;
        for (const auto& row : Run(sql)) {
            auto it = row.begin();
            std::advance(it, column);
            texts.push_back(it->is_null() ? "" : it->is_string() ? it->get<std::string>() : it->dump());
        }
        return texts;
    }

private:
    sqlite3* db_ = nullptr;
};

// Splits SQLite's declared type into name:type:length: "NVARCHAR(50)" gives "name:NVARCHAR:50",
// and "DECIMAL" with no parenthesis gives length "0".
std::string ColumnText(const std::string& name, const std::string& declared) {
    const auto open = declared.find('(');
    const std::string type = declared.substr(0, open);
    const std::string length =
        open == std::string::npos ? "0" : declared.substr(open + 1, declared.find(')') - open - 1);
    return name + ":" + type + ":" + length;
}

}  // namespace

std::string LoggedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name)) return value;
    return "";
}

bool LoggedRequest::HasHeader(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name)) return true;
    return false;
}

// HTTPS needs cpp-httplib built with OpenSSL; without it a certificate in the settings throws
// rather than falling back to HTTP.
FakeWebService::FakeWebService(Settings settings) : settings_(std::move(settings)) {
    if (settings_.certificate) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        auto secure = std::make_unique<httplib::SSLServer>(settings_.certificate->certificateFile.c_str(),
                                                           settings_.certificate->keyFile.c_str());
        if (!secure->is_valid()) throw std::runtime_error("the HTTPS test server cannot use its certificate");
        server_ = std::move(secure);
#else
        throw std::runtime_error("this build of the test service has no TLS");
#endif
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // Runs on the server's worker threads; it reaches shared state only through Dispatch and Wait,
    // which lock mutex_.
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        LoggedRequest logged;
        logged.method = request.method;
        logged.target = request.target;
        logged.path = request.path;
        logged.params.insert(request.params.begin(), request.params.end());
        logged.headers.insert(request.headers.begin(), request.headers.end());
        logged.body = request.body;
        const Reply reply = Dispatch(logged);
        response.status = reply.status;
        // With no trickle the whole body goes out at once; otherwise the provider writes one byte
        // per call, waiting the trickle interval before each, and stops once the service is
        // stopping.
        if (reply.trickle.count() == 0) {
            response.set_content(reply.body, "application/json");
            return;
        }
        response.set_content_provider(
            reply.body.size(), "application/json",
            [this, body = reply.body, pause = reply.trickle](size_t offset, size_t, httplib::DataSink& sink) {
                return Wait(pause, false) && sink.write(body.data() + offset, 1);
            });
    };
    // Every path for GET, POST and PUT goes to the one handler, so each such request is logged and
    // a cue answers it whatever its route.
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);

    // Binding first fixes the port that Url reports before the listener thread starts.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test web service cannot listen on 127.0.0.1");
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    // Stopping a server that has not started listening would leave it listening.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag is set under the lock and waiters are woken before stop, so handlers blocked in Wait
// return and join does not hang on a silent or delayed reply.
FakeWebService::~FakeWebService() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    listener_.join();
}

std::string FakeWebService::Url() const {
    return std::string(settings_.certificate ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void FakeWebService::Answer(Cue cue) {
    std::lock_guard<std::mutex> lock(mutex_);
    cues_.push_back(std::move(cue));
}

std::vector<LoggedRequest> FakeWebService::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void FakeWebService::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

// The predicate covers spurious wake-ups, and a delay ends early once stopping; the result tells a
// trickle writer whether to go on.
bool FakeWebService::Wait(std::chrono::milliseconds delay, bool forever) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (forever)
        stopped_.wait(lock, [this] { return stopping_; });
    else
        stopped_.wait_for(lock, delay, [this] { return stopping_; });
    return !stopping_;
}

// The request is logged before its reply is sent, so a test reading Requests after a reply sees
// it.
FakeWebService::Reply FakeWebService::Dispatch(const LoggedRequest& request) {
    std::optional<Cue> cue;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(request);
        if (!cues_.empty()) {
            cue = std::move(cues_.front());
            cues_.pop_front();
        }
    }
    if (!cue) return Route(request);
    // A silent cue waits until the service stops and a delayed cue waits its delay; both then
    // reply with the cue's status and body.
    if (cue->silent || cue->delay.count() > 0) Wait(cue->delay, cue->silent);
    return {cue->status, cue->body, cue->trickle};
}

bool FakeWebService::Authorised(const LoggedRequest& request) const {
    return request.Header("Authorization") == "Bearer " + settings_.token;
}

FakeWebService::Reply FakeWebService::Route(const LoggedRequest& request) {
    const std::string& path = request.path;
    // Login needs exactly the parameters Username and Password, so an extra one fails with 401;
    // the reply body is the bare token, not JSON.
    if (request.method == "GET" && path == "/MelvaneCore/GetToken") {
        const auto user = request.params.find("Username");
        const auto password = request.params.find("Password");
        if (request.params.size() != 2 || user == request.params.end() || password == request.params.end() ||
            user->second != settings_.username || password->second != settings_.password)
            return {401, "Login failed"};
        return {200, settings_.token};
    }
    // The server kind is answered before the token check, so it works without logging in.
    if (request.method == "GET" && path == "/MelvaneCore/GetDatabaseType") return {200, "SQLite"};
    if (!Authorised(request)) return {401, R"({"error":"missing or wrong bearer token"})"};
    try {
        // One connection serves every route below; a missing database file throws and becomes a
        // 500 reply.
        const Database database(settings_.databaseFile);
        // Lists user tables in rowid order, leaving out SQLite's own tables.
        if (request.method == "GET" && path == "/MelvaneCore/GetTableName")
            return {200, nlohmann::json(database.Strings("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                         "AND name NOT LIKE 'sqlite%' ORDER BY rowid",
                                                         0))
                             .dump()};
        if (request.method == "GET" && path == "/MelvaneCore/GetTableNameobject") {
            const auto table = request.params.find("objectname");
            if (request.params.size() != 1 || table == request.params.end())
                return {400, R"({"error":"objectname expected"})"};
            std::string quoted;
            for (const char c : table->second) quoted += c == '\'' ? std::string("''") : std::string(1, c);
            const auto names = database.Strings("SELECT name FROM pragma_table_info('" + quoted + "')", 0);
            const auto types = database.Strings("SELECT type FROM pragma_table_info('" + quoted + "')", 0);
            nlohmann::json columns = nlohmann::json::array();
            for (std::size_t i = 0; i < names.size(); ++i) columns.push_back(ColumnText(names[i], types[i]));
            return {200, columns.dump()};
        }
        if (request.method == "POST" && path == "/MelvaneCore/Sendquery") return RunQuery(request);
    } catch (const std::exception& failure) {
        return {500, nlohmann::json{{"error", failure.what()}}.dump()};
    }
    // Reached for an unknown path, or a known path with another method, after the token check and
    // the database open have passed.
    return {404, "Cannot " + request.method + " " + request.target};
}

// The Sendquery parameter is optional, but when present it must equal the body. The body is JSON
// whose "sendQuerry" member holds the SQL in Base64; a parse error, missing member or bad Base64
// throws and becomes a 500 through Route's catch.
FakeWebService::Reply FakeWebService::RunQuery(const LoggedRequest& request) {
    const auto parameter = request.params.find("Sendquery");
    if (parameter != request.params.end() && parameter->second != request.body)
        return {400, R"({"error":"the Sendquery parameter differs from the body"})"};
    const std::string sql = DecodeBase64(nlohmann::json::parse(request.body).at("sendQuerry").get<std::string>());
    return {200, Database(settings_.databaseFile).Run(sql).dump()};
}

// Binds a free port, waits until listening as the constructor does, then stops and joins, so the
// returned port has nothing listening on it.
int ClosedPort() {
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
    listener.join();
    return port;
}

}  // namespace webtest
