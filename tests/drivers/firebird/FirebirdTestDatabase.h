#pragma once
#include <memory>
#include <string>
#include <vector>

#include "FirebirdDriver.h"
#include "drivers/Driver.h"

// Databases for the Firebird driver tests: new files created through the driver's own
// create-on-connect property, embedded (no server) or on the test server.
namespace firebirdtest {

enum class Access { Embedded, Server };

// A path for a database file that does not exist yet, where `access` may create one.
std::string NewDatabasePath(Access access, const std::string& prefix);

// How to reach `path`: the embedded engine, or the test server as its user.
drivers::ConnectParams Params(Access access, const std::string& path);

// The create-on-connect line for `params`'s database, with its user and password.
std::string CreateStatement(const drivers::ConnectParams& params);

// An open connection to a new empty UTF8 database created on connecting.
std::unique_ptr<drivers::Connection> OpenNewDatabase(Access access, const std::string& prefix);

// Every row of `sql`.
std::vector<std::vector<TVariant>> Rows(drivers::Connection& connection, const std::string& sql);

// The one value of a one-row, one-column query.
TVariant Scalar(drivers::Connection& connection, const std::string& sql);

}  // namespace firebirdtest
