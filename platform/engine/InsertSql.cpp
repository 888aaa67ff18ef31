#include "engine/InsertSql.h"

#include "data/Errors.h"

namespace engine {

std::string QuoteIdentifier(drivers::ServerKind kind, const std::string& name) {
    char open = '[';
    char close = ']';
    switch (kind) {
        case drivers::ServerKind::PostgreSql:
        case drivers::ServerKind::Firebird:
        case drivers::ServerKind::Oracle: open = close = '"'; break;
        case drivers::ServerKind::MySql: open = close = '`'; break;
        case drivers::ServerKind::SQLite:
        case drivers::ServerKind::MsSql: break;
    }
    std::string quoted(1, open);
    for (char c : name) {
        quoted += c;
        if (c == close) quoted += c;
    }
    quoted += close;
    return quoted;
}

std::string BuildInsertSql(const drivers::Connection& connection, const std::string& table,
                           const std::vector<std::string>& columns) {
    drivers::ServerKind kind = connection.Kind();
    std::string sql = "INSERT INTO " + table;
    if (columns.empty()) {
        switch (kind) {
            case drivers::ServerKind::MySql: return sql + " () VALUES ()";
            case drivers::ServerKind::Oracle:
                throw EDatabaseError("Cannot insert into " + table + ": no field of the new row was given a value");
            default: return sql + " DEFAULT VALUES";
        }
    }
    std::string names;
    std::string markers;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            names += ", ";
            markers += ", ";
        }
        names += QuoteIdentifier(kind, columns[i]);
        markers += connection.ParameterMarker(static_cast<int>(i));
    }
    return sql + " (" + names + ") VALUES (" + markers + ")";
}

}  // namespace engine
