#pragma once
#include "PgApi.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

// The error of a failed call: the server's message and SQLSTATE from `result` when it
// carries them, otherwise libpq's message for the connection (connection failures and
// lost connections have no SQLSTATE).
DriverError MakePgError(const PgApi& api, const PGconn* conn, const PGresult* result);

}  // namespace drivers::postgresql
