#pragma once
#include <string>

#include "FirebirdApi.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// "host/port:path" for a server, the plain path for the embedded engine.
std::string ConnectionString(const ConnectParams& params);

// Attaches to the database `params` names with a UTF8 connection character set and SQL
// dialect 3, first creating it when the "CreateNewDatabase" property holds a CREATE
// DATABASE statement. Raises DriverError with the server's message, never showing the
// password.
isc_db_handle Attach(const Api& api, const ConnectParams& params);

}  // namespace drivers::firebird
