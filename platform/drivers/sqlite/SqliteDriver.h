#pragma once
#include <memory>

#include "drivers/Driver.h"

namespace drivers::sqlite {

// A connection to an SQLite database file. The database must exist: a missing file is
// an error, never silently created. libsqlite3 is loaded at the first Open.
std::unique_ptr<drivers::Connection> CreateConnection();

}  // namespace drivers::sqlite
