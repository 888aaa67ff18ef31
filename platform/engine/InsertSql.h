#pragma once
#include <string>
#include <vector>

#include "drivers/Driver.h"

namespace engine {

// `name` between the identifier quotes of `kind` ("..", `..` or [..]), the closing quote
// doubled inside, so that any column name reaches the server as exactly that name.
std::string QuoteIdentifier(drivers::ServerKind kind, const std::string& name);

// INSERT INTO <table> (<columns>) VALUES (<one parameter marker per column>) for
// `connection`. The table is used as given (already written for the server); the
// columns are quoted. With no columns, the server's form for a row of defaults.
std::string BuildInsertSql(const drivers::Connection& connection, const std::string& table,
                           const std::vector<std::string>& columns);

}  // namespace engine
