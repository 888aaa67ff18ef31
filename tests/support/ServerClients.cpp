/*
 * Thin client wrappers the test fixture uses to probe and prepare servers through libpq, the
 * MariaDB C client and the Firebird ISC API. Each opens a connection for one call, runs one
 * statement or batch, and releases the handle even when it throws. A failure becomes an exception
 * carrying the server's own message. Firebird failures keep the primary status code, so callers
 * can tell an unreachable server from other errors.
 */
#include "ServerClients.h"

#include <memory>
#include <vector>

#include <ibase.h>
#include <libpq-fe.h>
#include <mysql.h>

namespace testsupport {
namespace {

std::string PostgreSqlConnectionInfo(const std::string& host, int port, const std::string& user,
                                     const std::string& password, const std::string& database) {
    // libpq connection strings take single-quoted values, with quote and backslash escaped by a
    // backslash: it's becomes 'it\'s'.
    auto quoted = [](const std::string& value) {
        std::string out = "'";
        for (char c : value) {
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
        }
        return out + "'";
    };
    return "host=" + quoted(host) + " port=" + std::to_string(port) + " user=" + quoted(user) +
           " password=" + quoted(password) + " dbname=" + quoted(database) + " connect_timeout=10";
}

std::string FirebirdStatusText(const ISC_STATUS* status) {
    std::string text;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    // fb_interpret formats one message and moves the cursor past it. A zero return marks the end
    // of the status vector, and the messages are joined with "; ".
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text;
}

[[noreturn]] void ThrowFirebird(const ISC_STATUS* status, const std::string& what) {
    // status[1] holds the primary error code of an ISC status vector; FirebirdError::Unreachable
    // tests it.
    throw FirebirdError(what + ": " + FirebirdStatusText(status), status[1]);
}

// Attaching once with force_write 0 switches the database to unsynchronised writes
// for good: worthless durability for test data, and every commit would wait for the disk.
void DisableForcedWrites(const std::string& target, const std::string& user, const std::string& password) {
    // The parameter buffer is a version byte followed by clusters of tag, one length byte and
    // value, so each value must stay under 256 bytes.
    std::vector<char> dpb{isc_dpb_version1};
    auto add = [&](char tag, const std::string& value) {
        dpb.push_back(tag);
        dpb.push_back(static_cast<char>(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    add(isc_dpb_user_name, user);
    if (!password.empty()) add(isc_dpb_password, password);
    // A one-byte value of zero turns forced writes off.
    add(isc_dpb_force_write, std::string(1, '\0'));
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    if (isc_attach_database(status, 0, target.c_str(), &database, static_cast<short>(dpb.size()), dpb.data()) != 0) {
        ThrowFirebird(status, "Firebird: cannot attach " + target);
    }
    // The detach status is not checked, since the attach has already switched the database over.
    isc_detach_database(status, &database);
}

}  // namespace

bool PostgreSqlAnswers(const std::string& host, int port) {
    // Only host, port and timeout are given: a ping needs no login, so an answer shows the server
    // listens, not that any credentials work.
    const std::string info = "host=" + host + " port=" + std::to_string(port) + " connect_timeout=2";
    return PQping(info.c_str()) == PQPING_OK;
}

void PostgreSqlExecute(const ServerSettings& login, const std::string& database, const std::string& sql) {
    // The deleters close the connection and free the result on every path, including the throws
    // below.
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(
        PQconnectdb(PostgreSqlConnectionInfo(login.host, login.port, login.user, login.password, database).c_str()),
        &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error("PostgreSQL connection failed: " + std::string(PQerrorMessage(connection.get())));
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), sql.c_str()), &PQclear);
    const auto status = PQresultStatus(result.get());
    // COMMAND_OK comes back for statements without rows and TUPLES_OK for queries returning rows;
    // both count as success.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error("PostgreSQL: " + sql + ": " + std::string(PQerrorMessage(connection.get())));
    }
}

void MariaDbExecute(const ServerSettings& login, const std::string& sql, const std::string& unixSocket) {
    std::unique_ptr<MYSQL, decltype(&mysql_close)> connection(mysql_init(nullptr), &mysql_close);
    if (!connection) throw std::runtime_error("MariaDB: out of memory");
    const unsigned int timeout = 10;
    mysql_optionsv(connection.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // An explicit protocol keeps the client from choosing on its own: TCP to login.host when no
    // socket is given, otherwise the socket path with a null host.
    const unsigned int protocol = unixSocket.empty() ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(connection.get(), MYSQL_OPT_PROTOCOL, &protocol);
    // CLIENT_MULTI_STATEMENTS lets one call run a semicolon-separated batch such as the one
    // CreateLogins builds.
    if (mysql_real_connect(connection.get(), unixSocket.empty() ? login.host.c_str() : nullptr, login.user.c_str(),
                           login.password.c_str(), nullptr, static_cast<unsigned int>(login.port),
                           unixSocket.empty() ? nullptr : unixSocket.c_str(), CLIENT_MULTI_STATEMENTS) == nullptr) {
        throw std::runtime_error("MariaDB connection failed: " + std::string(mysql_error(connection.get())));
    }
    if (mysql_query(connection.get(), sql.c_str()) != 0) {
        throw std::runtime_error("MariaDB: " + sql + ": " + mysql_error(connection.get()));
    }
    // Every result of a multi-statement batch must be read, and each may carry an error.
    int next = 0;
    do {
        if (MYSQL_RES* result = mysql_store_result(connection.get())) mysql_free_result(result);
        // mysql_next_result returns 0 when another result follows, -1 when the batch is done, and
        // a positive value when a later statement failed.
        next = mysql_next_result(connection.get());
        if (next > 0) {
            throw std::runtime_error("MariaDB: " + sql + ": " + mysql_error(connection.get()));
        }
    } while (next == 0);
}

bool FirebirdError::Unreachable() const {
    // Only these three network codes count as unreachable; a refused login or a missing database
    // gives some other code.
    return code_ == isc_network_error || code_ == isc_net_connect_err || code_ == isc_net_connect_listen_err;
}

void FirebirdCreateDatabase(const std::string& target, const std::string& user, const std::string& password,
                            Durability durability) {
    // CREATE DATABASE carries the login in its own text; our names and passwords are
    // made of letters, digits, '_', '/', '.', ':' and '-' only, so no quote can occur.
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    // Executing CREATE DATABASE with an empty database handle both creates the database and
    // attaches to it, which is why it is detached next.
    std::string sql = "CREATE DATABASE '" + target + "' USER '" + user + "'";
    if (!password.empty()) sql += " PASSWORD '" + password + "'";
    sql += " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
    if (isc_dsql_execute_immediate(status, &database, &transaction, 0, sql.c_str(), SQL_DIALECT_V6, nullptr) != 0) {
        ThrowFirebird(status, "Firebird: cannot create " + target);
    }
    isc_detach_database(status, &database);
    // Forced writes are switched off through a second attach, made after the creating connection
    // is gone.
    if (durability == Durability::Fast) DisableForcedWrites(target, user, password);
}

}  // namespace testsupport
