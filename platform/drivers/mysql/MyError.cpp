/*
 * Turns the client library's last error on a connection or a statement into a DriverError, with
 * both overloads sharing one builder.
 */
#include "MyError.h"

#include <string>

namespace drivers::mysql {

namespace {

DriverError Build(unsigned int number, const char* sqlState, const char* text) {
    std::string message = text && *text ? text : "MySQL/MariaDB reported a failure without a message";
    // An empty, HY000 or 00000 SQLSTATE is left out; any other, say 42S02, is appended as "
    // (SQLSTATE 42S02)".
    if (sqlState && *sqlState && std::string(sqlState) != "HY000" && std::string(sqlState) != "00000")
        message += " (SQLSTATE " + std::string(sqlState) + ")";
    return DriverError(message, std::to_string(number));
}

}  // namespace

DriverError MakeMyError(const MyApi& api, MYSQL* conn) {
    return Build(api.mysql_errno(conn), api.mysql_sqlstate(conn), api.mysql_error(conn));
}

DriverError MakeMyError(const MyApi& api, MYSQL_STMT* stmt) {
    return Build(api.mysql_stmt_errno(stmt), api.mysql_stmt_sqlstate(stmt), api.mysql_stmt_error(stmt));
}

}  // namespace drivers::mysql
