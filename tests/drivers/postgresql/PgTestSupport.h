/*
 * Binds the shared driver test helpers to PostgreSQL. Server supplies the settings, a fresh
 * database and a new unopened connection; Params and Open build on it, and PgTest is the
 * DriverTest fixture for this server.
 */
#pragma once
#include <memory>
#include <string>

#include "../DriverTestSupport.h"
#include "PostgreSqlDriver.h"

namespace pgtest {

struct Server {
    static const testsupport::ServerSettings& Settings() { return testsupport::PostgreSql(); }
    static std::string NewDatabase() { return testsupport::NewPostgreSqlDatabase("pgdrv"); }
    static std::unique_ptr<drivers::Connection> CreateConnection() { return drivers::postgresql::CreateConnection(); }
};

inline drivers::ConnectParams Params(const std::string& database) {
    return drivertest::ParamsFor(Server::Settings(), database);
}

// Returns an opened connection; if Open throws, the exception propagates and the connection is
// destroyed.
inline std::unique_ptr<drivers::Connection> Open(const std::string& database) {
    auto connection = Server::CreateConnection();
    connection->Open(Params(database));
    return connection;
}

using drivertest::Rows;
using drivertest::Scalar;
using PgTest = drivertest::DriverTest<Server>;

}  // namespace pgtest
