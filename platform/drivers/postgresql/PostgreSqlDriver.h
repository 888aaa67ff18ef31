#pragma once
#include <memory>

#include "drivers/Driver.h"
#include "drivers/StatementScan.h"

namespace drivers::postgresql {

// A PostgreSQL connection through libpq, which is loaded at Open (ConnectParams::
// libraryPath, or libpq.so.5 / libpq.dll). The session runs with UTF-8 text, ISO dates
// and the UTC time zone: timestamptz values are read and written as UTC. Properties
// whose names are libpq connection keywords (sslmode, application_name, options, ...)
// are passed through.
std::unique_ptr<drivers::Connection> CreateConnection();

// How PostgreSQL reads a statement: nested block comments, dollar quotes, E'' strings.
const SqlDialect& Dialect();

}  // namespace drivers::postgresql
