#include "MySession.h"

#include "MyError.h"

namespace drivers::mysql {

namespace {
constexpr unsigned int kConnectTimeoutSeconds = 15;
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
}  // namespace

MySession::MySession(const MyApi& api, const ConnectParams& params, bool autoCommit)
    : api_(api), conn_(api.mysql_init(nullptr), MyConnDeleter{&api}) {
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
    if (!autoCommit) SetAutoCommit(false);
}

MYSQL* MySession::Handle() const {
    if (!conn_) throw DriverError("The MySQL/MariaDB connection is closed");
    return conn_.get();
}

void MySession::SetAutoCommit(bool on) {
    // switching it on commits an open transaction, as the server does for SET autocommit
    if (api_.mysql_autocommit(Handle(), on)) throw MakeMyError(api_, Handle());
}

void MySession::Commit() {
    if (api_.mysql_commit(Handle())) throw MakeMyError(api_, Handle());
}

void MySession::Rollback() {
    if (api_.mysql_rollback(Handle())) throw MakeMyError(api_, Handle());
}

void MySession::Exec(const std::string& sql) {
    MYSQL* conn = Handle();
    if (api_.mysql_real_query(conn, sql.data(), sql.size())) throw MakeMyError(api_, conn);
}

}  // namespace drivers::mysql
