#pragma once
#include <string>
#include <vector>

#include "drivers/Driver.h"

namespace engine {

// INSERT INTO <table> (<columns>) VALUES (<one parameter marker per column>) for
// `connection`. The table is used as given (already written for the server); the
// columns are quoted as the connection's server quotes names. With no columns, the
// server's form for a row of defaults.
std::string BuildInsertSql(const drivers::Connection& connection, const std::string& table,
                           const std::vector<std::string>& columns);

}  // namespace engine
