#pragma once
#include <memory>

#include "drivers/Driver.h"
#include "drivers/StatementScan.h"

// SQL Server through FreeTDS DB-Library.
namespace drivers::freetds {

std::unique_ptr<drivers::Connection> CreateConnection();

// How SQL Server reads a statement: nested block comments, names in brackets or double
// quotes, "@" words for variables and parameter markers.
const SqlDialect& Dialect();

}  // namespace drivers::freetds
