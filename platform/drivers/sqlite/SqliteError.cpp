/*
 * Builds a DriverError from SQLite: with a handle, its extended code and message; without one, the
 * result code and its generic text.
 */
#include "drivers/sqlite/SqliteError.h"

namespace drivers::sqlite {

DriverError MakeError(const Api& api, sqlite3* db, int rc, const std::string& context) {
    int code = db ? api.extended_errcode(db) : rc;
    std::string message = db ? api.errmsg(db) : api.errstr(rc);
    if (!context.empty()) message = context + ": " + message;
    return DriverError(message, std::to_string(code));
}

}  // namespace drivers::sqlite
