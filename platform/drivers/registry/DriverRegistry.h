#pragma once
#include <memory>
#include <optional>
#include <string>

#include "drivers/Driver.h"

namespace drivers {

// A new, unopened connection of the native client for `kind`. Raises DriverError when
// that client is not part of this build.
std::unique_ptr<Connection> CreateConnection(ServerKind kind);

// The server kind an SQLDB connector type names ("MSSQLServer", "Oracle", "MySQL 5.6",
// "SQLite3", "Firebird", "PostgreSQL"); none for any other text.
std::optional<ServerKind> KindFromConnectorType(const std::string& connectorType);

// The server kind a Zeos protocol names ("mssql", "oracle", "mysql", "sqlite-3",
// "firebirdd-2.5" or "firebird-1.5", "postgresql-9"); none for any other text.
std::optional<ServerKind> KindFromProtocol(const std::string& protocol);

}  // namespace drivers
