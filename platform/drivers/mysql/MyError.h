#pragma once
#include "MyApi.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

// The last error of a connection or a statement: the server's (or client library's)
// message, with its SQLSTATE appended when it says more than the generic HY000, and
// the native error number as the code.
DriverError MakeMyError(const MyApi& api, MYSQL* conn);
DriverError MakeMyError(const MyApi& api, MYSQL_STMT* stmt);

}  // namespace drivers::mysql
