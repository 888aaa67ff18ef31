#pragma once
#include <string>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteApi.h"

namespace drivers::sqlite {

// The error SQLite reports for `db` (its message and extended result code), after
// `context` when one is given. `rc` serves when there is no handle to ask.
DriverError MakeError(const Api& api, sqlite3* db, int rc, const std::string& context = {});

}  // namespace drivers::sqlite
