#pragma once
#include <memory>

#include "drivers/Driver.h"
#include "drivers/StatementScan.h"

namespace drivers::sqlite {

// A connection to an SQLite database file. The database must exist: a missing file is
// an error, never silently created. libsqlite3 is loaded at the first Open.
std::unique_ptr<drivers::Connection> CreateConnection();

// How SQLite reads a statement: names in brackets, double quotes or backquotes.
const SqlDialect& Dialect();

}  // namespace drivers::sqlite
