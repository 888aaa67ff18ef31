#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "drivers/Driver.h"

namespace drivers {

// A new, unopened connection of the native client for `kind`. Raises DriverError when
// that client is not part of this build.
std::unique_ptr<Connection> CreateConnection(ServerKind kind);

// How the server of `kind` reads and writes SQL text (its driver's Dialect). Raises
// DriverError when that driver is not part of this build.
const SqlDialect& DialectOf(ServerKind kind);

// Test seam, for code whose server cannot run where the tests run: while a factory is
// set for `kind`, CreateConnection(kind) returns what the factory makes instead of the
// native client. An empty factory restores the native client. Returns the factory it
// replaces, so that a test can put it back. Not for program code.
using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;
ConnectionFactory SetConnectionFactoryForTests(ServerKind kind, ConnectionFactory factory);

// The server kind an SQLDB connector type names ("MSSQLServer", "Oracle", "MySQL 5.6",
// "SQLite3", "Firebird", "PostgreSQL"); none for any other text.
std::optional<ServerKind> KindFromConnectorType(const std::string& connectorType);

// The server kind a Zeos protocol names ("mssql", "oracle", "mysql", "sqlite-3",
// "firebirdd-2.5" or "firebird-1.5", "postgresql-9"); none for any other text.
std::optional<ServerKind> KindFromProtocol(const std::string& protocol);

}  // namespace drivers
