/*
 * Builds a DriverError for a libpq failure. It takes the message and SQLSTATE from the result when
 * there is one, falls back to the connection's message, and ends with a fixed text.
 */
#include "PgError.h"

#include <string>

namespace drivers::postgresql {

namespace {
// A null message becomes empty, and the newline libpq ends messages with is dropped.
std::string WithoutTrailingBlanks(const char* text) {
    std::string message = text ? text : "";
    while (!message.empty() && static_cast<unsigned char>(message.back()) <= ' ') message.pop_back();
    return message;
}
}  // namespace

DriverError MakePgError(const PgApi& api, const PGconn* conn, const PGresult* result) {
    std::string message = result ? WithoutTrailingBlanks(api.PQresultErrorMessage(result)) : "";
    std::string code;
    if (result) {
        const char* sqlState = api.PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (sqlState) code = sqlState;
    }
    // Without a result, or with a result that has no message, the connection's error text is used;
    // the code stays empty when no result is given.
    if (message.empty() && conn) message = WithoutTrailingBlanks(api.PQerrorMessage(conn));
    if (message.empty()) message = "PostgreSQL reported a failure without a message";
    return DriverError(message, code);
}

}  // namespace drivers::postgresql
