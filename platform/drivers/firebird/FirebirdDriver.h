#pragma once
#include <memory>

#include "drivers/Driver.h"
#include "drivers/StatementScan.h"

// Firebird through its client library (fbclient), loaded when a connection opens.
// A database path without a host opens through the embedded engine the client library
// finds in its own installation; with a host, the server at host[/port] is reached.
namespace drivers::firebird {

std::unique_ptr<drivers::Connection> CreateConnection();

// How Firebird reads a statement: names in double quotes, strings in single quotes.
const SqlDialect& Dialect();

}  // namespace drivers::firebird
