/*
 * Binds the generic driver test support to the MariaDB server. Server gives the settings, a new
 * database name made with the prefix "mydrv", and an unopened connection. MyTest is DriverTest
 * over that Server, so fixtures built on it get these through one type.
 */
#pragma once
#include <memory>
#include <string>

#include "../DriverTestSupport.h"
#include "MySqlDriver.h"

namespace mytest {

struct Server {
    static const testsupport::ServerSettings& Settings() { return testsupport::MariaDb(); }
    static std::string NewDatabase() { return testsupport::NewMariaDbDatabase("mydrv"); }
    static std::unique_ptr<drivers::Connection> CreateConnection() { return drivers::mysql::CreateConnection(); }
};

inline drivers::ConnectParams Params(const std::string& database) {
    return drivertest::ParamsFor(Server::Settings(), database);
}

// Creates and opens in one step; if Open throws, the exception leaves here and the unique_ptr
// frees the connection.
inline std::unique_ptr<drivers::Connection> Open(const std::string& database) {
    auto connection = Server::CreateConnection();
    connection->Open(Params(database));
    return connection;
}

using drivertest::Rows;
using drivertest::Scalar;
using MyTest = drivertest::DriverTest<Server>;

}  // namespace mytest
