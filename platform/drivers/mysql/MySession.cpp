#include "MySession.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "MySqlDriver.h"

#include "MyError.h"

namespace drivers::mysql {

namespace {

constexpr unsigned int kConnectTimeoutSeconds = 15;
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Savepoint names of the driver's own statements, backquoted so any name is safe.
std::string Quoted(const std::string& name) { return textscan::Quoted(name, Dialect().names); }

// Several statements in one text, sent as one round trip (the session has multi-statements on).
std::string Joined(std::string first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "; " + second;
}

// Refusals of a row's own values (a duplicate key, a NULL, a value out of range or too
// long, a CHECK or foreign key): the server undoes the statement alone and the transaction
// goes on, unlike a deadlock or a lock wait, after which it may have ended.
bool UndoesTheStatementOnly(unsigned int code) {
    static constexpr unsigned int kRowRefusals[] = {1048, 1062, 1264, 1265, 1292, 1364, 1366, 1406, 1452, 4025};
    return std::find(std::begin(kRowRefusals), std::end(kRowRefusals), code) != std::end(kRowRefusals);
}

}  // namespace

MySession::MySession(const MyApi& api, const ConnectParams& params, bool autoCommit)
    : api_(api), conn_(api.mysql_init(nullptr), MyConnDeleter{&api}), manualCommit_(!autoCommit) {
    if (!conn_) throw DriverError("MySQL/MariaDB: out of memory while connecting");
    MYSQL* conn = conn_.get();
    unsigned int timeout = kConnectTimeoutSeconds;
    unsigned int noLocalFiles = 0;  // LOAD DATA LOCAL would let the server read our files
    api.mysql_options(conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    api.mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    api.mysql_options(conn, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);

    // Found rows: an UPDATE reports the rows it matched, as the other servers do, not
    // only those whose values changed.
    const unsigned long flags = CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS;
    if (!api.mysql_real_connect(conn, OrNull(params.host), OrNull(params.user), params.password.c_str(),
                                OrNull(params.database), static_cast<unsigned int>(params.port), nullptr, flags))
        throw MakeMyError(api, conn);
    KeepServerAutoCommit();
}

MySession::~MySession() { Close(); }

void MySession::Close() {
    if (auto stream = stream_.lock()) stream->Abandon();
    stream_.reset();
    deferredReleases_.clear();
    rolledBackTo_.clear();
    keptSavepoint_.clear();
    unchangedSince_.clear();
    pendingSavepoint_.clear();
    passedSavepoint_.clear();
    conn_.reset();
}

MYSQL* MySession::Handle() const {
    if (!conn_) throw DriverError("The MySQL/MariaDB connection is closed");
    if (auto stream = stream_.lock()) stream->Drain();
    stream_.reset();
    return conn_.get();
}

std::shared_ptr<MyRowStream> MySession::Stream(MyResultPtr rows) {
    auto stream = std::make_shared<MyRowStream>(api_, *this, Handle(), std::move(rows), &rowsAffected_);
    stream_ = stream;
    return stream;
}

unsigned int MySession::ServerStatus() const {
    unsigned int status = 0;
    api_.mariadb_get_infov(Handle(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    return status;
}

unsigned int MySession::CurrentStatus() {
    if (!statusKnown_) Run("DO 0");  // any reply carries the flags
    return ServerStatus();
}

bool MySession::InTransaction() { return (CurrentStatus() & SERVER_STATUS_IN_TRANS) != 0; }

// Outside a transaction the server must commit each statement itself, also when it is
// configured to start sessions with autocommit off.
void MySession::KeepServerAutoCommit() {
    if (!(CurrentStatus() & SERVER_STATUS_AUTOCOMMIT)) Run("SET autocommit = 1");
}

// What the server must run before the next statement: releases put off until now and,
// when `beginsTransaction` and the driver is in manual-commit mode outside a
// transaction, the START TRANSACTION that opens one.
std::string MySession::TakePreamble(bool beginsTransaction) {
    std::string preamble = std::move(deferredReleases_);
    deferredReleases_.clear();
    if (!keptSavepoint_.empty()) preamble = Joined(std::move(preamble), "RELEASE SAVEPOINT " + Quoted(keptSavepoint_));
    keptSavepoint_.clear();
    rolledBackTo_.clear();
    if (!pendingSavepoint_.empty()) preamble = Joined(std::move(preamble), "SAVEPOINT " + Quoted(pendingSavepoint_));
    pendingSavepoint_.clear();
    // releases and savepoints are only put off inside a transaction, so none is needed then
    if (preamble.empty() && beginsTransaction && manualCommit_ && !InTransaction()) preamble = "START TRANSACTION";
    return preamble;
}

void MySession::SetAutoCommit(bool on) {
    if (on && manualCommit_) Commit();  // as switching the server's own autocommit on would
    manualCommit_ = !on;
    if (on) KeepServerAutoCommit();
}

void MySession::Commit() { EndTransaction("COMMIT"); }
void MySession::Rollback() { EndTransaction("ROLLBACK"); }

void MySession::EndTransaction(const char* sql) {
    // Either ends every savepoint: the releases still waiting have nothing left to do.
    const bool waiting = !deferredReleases_.empty() || !keptSavepoint_.empty();
    deferredReleases_.clear();
    keptSavepoint_.clear();
    rolledBackTo_.clear();
    unchangedSince_.clear();
    pendingSavepoint_.clear();
    passedSavepoint_.clear();
    if (waiting || !statusKnown_ || (ServerStatus() & SERVER_STATUS_IN_TRANS)) Run(sql);
}

void MySession::Savepoint(const std::string& name) {
    if (passedSavepoint_ == name) passedSavepoint_.clear();  // set anew
    if (!keptSavepoint_.empty() && keptSavepoint_ == name) {
        keptSavepoint_.clear();
    } else if (pendingSavepoint_.empty() && statusKnown_ && (ServerStatus() & SERVER_STATUS_IN_TRANS)) {
        // set with the next statement, or never when that statement stands for it
        pendingSavepoint_ = name;
    } else {
        Run(Joined(TakePreamble(true), "SAVEPOINT " + Quoted(name)));
    }
    unchangedSince_ = name;
}

void MySession::RollbackToSavepoint(const std::string& name) {
    if (!passedSavepoint_.empty() && passedSavepoint_ == name)
        throw DriverError("MySQL/MariaDB: the savepoint " + name + " was never set, as a statement stood for it");
    if (!unchangedSince_.empty() && unchangedSince_ == name) {
        // the refusals left the transaction open, as the last reply's status says
        statusKnown_ = true;
    } else if (!pendingSavepoint_.empty() && pendingSavepoint_ == name) {
        // The one statement standing for it failed otherwise: the server undid it, or
        // ended the transaction and its savepoints, which it then says itself.
        if (!InTransaction()) {
            pendingSavepoint_.clear();
            Run("ROLLBACK TO SAVEPOINT " + Quoted(name));
        }
    } else {
        Run(Joined(TakePreamble(false), "ROLLBACK TO SAVEPOINT " + Quoted(name)));
    }
    if (pendingSavepoint_ != name) rolledBackTo_ = name;  // set on the server, and marking the present
    unchangedSince_ = name;
}

void MySession::ReleaseSavepoint(const std::string& name) {
    unchangedSince_.clear();
    for (std::string* unset : {&pendingSavepoint_, &passedSavepoint_}) {
        if (unset->empty() || *unset != name) continue;
        unset->clear();
        return;
    }
    const std::string release = "RELEASE SAVEPOINT " + Quoted(name);
    // A release changes no data, so inside a transaction it waits for the next statement
    // and goes with it: a row's release and the next row's savepoint cost one round trip.
    // Outside one there is nothing to release, and the server's error belongs here.
    if (!statusKnown_ || !(ServerStatus() & SERVER_STATUS_IN_TRANS)) return Run(release);
    if (!rolledBackTo_.empty() && rolledBackTo_ == name) {
        rolledBackTo_.clear();
        keptSavepoint_ = name;
        return;
    }
    deferredReleases_ = Joined(std::move(deferredReleases_), release);
}

void MySession::SendQuery(const std::string& sql) {
    MYSQL* conn = Handle();
    unchangedSince_.clear();
    const std::string preamble = TakePreamble(true);
    const std::string joined = preamble.empty() ? std::string() : Joined(preamble, sql);
    const std::string& text = preamble.empty() ? sql : joined;
    if (api_.mysql_real_query(conn, text.data(), text.size())) throw Failure();
    statusKnown_ = true;
}

void MySession::PrepareForStatement(bool standsForSavepoint) {
    if (standsForSavepoint && !pendingSavepoint_.empty()) {
        // Refused, it leaves the present as the savepoint would mark it; taken, it is
        // released at once. The releases waiting go with a later statement.
        if (!keptSavepoint_.empty())
            deferredReleases_ = Joined(std::move(deferredReleases_), "RELEASE SAVEPOINT " + Quoted(keptSavepoint_));
        keptSavepoint_.clear();
        rolledBackTo_.clear();
        passedSavepoint_ = std::move(pendingSavepoint_);
        pendingSavepoint_.clear();
        standingInFlight_ = true;
        return;
    }
    const std::string preamble = TakePreamble(true);
    if (!preamble.empty()) Run(preamble);
}

bool MySession::NextStatementCommitsAlone() {
    if (!manualCommit_ || !deferredReleases_.empty() || !keptSavepoint_.empty() || !pendingSavepoint_.empty())
        return false;
    const unsigned int status = CurrentStatus();
    return !(status & SERVER_STATUS_IN_TRANS) && (status & SERVER_STATUS_AUTOCOMMIT);
}

bool MySession::RefusedForItsValues(const DriverError& refusal) {
    const unsigned long code = std::strtoul(refusal.Code().c_str(), nullptr, 10);
    if (code > UINT_MAX || !UndoesTheStatementOnly(static_cast<unsigned int>(code))) return false;
    statusKnown_ = true;  // the transaction is as the last reply's status says
    return true;
}

bool MySession::TransactionOutlivedFailure() { return !manualCommit_ || InTransaction(); }

uint64_t MySession::RowOfLastFailure() {
    // Any other statement first would clear the diagnostics, so the releases waiting stay.
    static const std::string kAsk =
        "GET DIAGNOSTICS CONDITION 1 @tabulon_refused_row = ROW_NUMBER; SELECT @tabulon_refused_row";
    if (!numbersFailedRows_ || !conn_) return 0;
    MYSQL* conn = Handle();
    if (api_.mysql_real_query(conn, kAsk.data(), kAsk.size())) {
        numbersFailedRows_ = false;
        Failure();
        return 0;
    }
    uint64_t row = 0;
    for (;;) {
        MyResultPtr result(api_.mysql_store_result(conn), MyResultDeleter{&api_});
        if (MYSQL_ROW values = result ? api_.mysql_fetch_row(result.get()) : nullptr; values && values[0])
            row = std::strtoull(values[0], nullptr, 10);
        const int next = api_.mysql_next_result(conn);
        if (next > 0) {
            Failure();
            return 0;
        }
        if (next < 0) break;
    }
    statusKnown_ = true;
    return row;
}

DriverError MySession::Failure() {
    statusKnown_ = false;
    // the handle as it is: the failure may be that of the rows still arriving
    if (!conn_) return DriverError("The MySQL/MariaDB connection is closed");
    return MakeMyError(api_, conn_.get());
}

DriverError MySession::Failure(MYSQL_STMT* stmt) {
    statusKnown_ = false;
    if (!UndoesTheStatementOnly(api_.mysql_stmt_errno(stmt))) unchangedSince_.clear();
    // the statement standing for a savepoint failed: the savepoint is still to be set
    if (standingInFlight_) {
        pendingSavepoint_ = std::move(passedSavepoint_);
        passedSavepoint_.clear();
        standingInFlight_ = false;
    }
    return MakeMyError(api_, stmt);
}

void MySession::Run(const std::string& sql) {
    MYSQL* conn = Handle();
    if (api_.mysql_real_query(conn, sql.data(), sql.size())) throw Failure();
    for (;;) {
        MyResultPtr(api_.mysql_store_result(conn), MyResultDeleter{&api_});
        const int next = api_.mysql_next_result(conn);
        if (next > 0) throw Failure();  // the server stopped at this statement
        if (next < 0) break;
    }
    statusKnown_ = true;
}

std::string MySession::Literal(const TVariant& value) const {
    auto quoted = [](std::string text) { return "'" + text + "'"; };
    switch (value.Type()) {
        case TVarType::Null: return "NULL";
        case TVarType::Boolean: return value.GetBoolean() ? "1" : "0";
        case TVarType::Integer:
        case TVarType::Float:
        case TVarType::Decimal: return value.ToString();
        case TVarType::Date: return quoted(FormatIsoDate(value.GetDate()));
        case TVarType::Time: return quoted(FormatIsoTime(value.GetTime()));
        case TVarType::DateTime: return quoted(FormatIsoDateTime(value.GetDateTime()));
        case TVarType::Bytes: {
            static const char kDigits[] = "0123456789ABCDEF";
            std::string hex = "X'";
            for (unsigned char c : value.GetBytes().data) {
                hex += kDigits[c >> 4];
                hex += kDigits[c & 0x0F];
            }
            return hex + "'";
        }
        case TVarType::Text: break;
    }
    const std::string& text = value.GetText();
    std::string escaped(text.size() * 2 + 1, '\0');
    const unsigned long length =
        api_.mysql_real_escape_string(Handle(), escaped.data(), text.data(), static_cast<unsigned long>(text.size()));
    if (length == static_cast<unsigned long>(-1)) throw DriverError("MySQL/MariaDB could not escape a text value");
    escaped.resize(length);
    return quoted(std::move(escaped));
}

}  // namespace drivers::mysql
