#pragma once
#include <memory>

#include "drivers/Driver.h"
#include "drivers/StatementScan.h"

namespace drivers::mysql {

// A MySQL or MariaDB connection through MariaDB Connector/C, which is loaded at Open
// (ConnectParams::libraryPath, or libmariadb.so.3 / libmariadb.dll). Text is utf8mb4;
// Execute accepts several statements separated by ";" and gives the last one's result;
// UPDATE counts the rows it matched. LOAD DATA LOCAL is switched off. TIMESTAMP values
// are read and written in the session's time zone, the server's default. With
// auto-commit off the driver opens each transaction itself (START TRANSACTION with the
// first statement), so ExecuteAndCommit of a statement alone in its transaction is one
// round trip, and Commit or Rollback with no transaction open sends nothing.
std::unique_ptr<drivers::Connection> CreateConnection();

// How MySQL reads a statement: "#" and "-- " comments, backslash escapes in strings,
// names in backquotes.
const SqlDialect& Dialect();

}  // namespace drivers::mysql
