/*
 * Turns a table and the columns given a value into one INSERT whose values are all parameter
 * markers, numbered from 0 in column order, so two columns take markers 0 and 1; with no columns
 * it uses the dialect's clause for a row of defaults.
 */
#include "engine/InsertSql.h"

#include "data/Errors.h"

namespace engine {

std::string BuildInsertSql(const drivers::Connection& connection, const std::string& table,
                           const std::vector<std::string>& columns) {
    std::string sql = "INSERT INTO " + table;
    if (columns.empty()) {
        const char* defaultRow = connection.Dialect().defaultRow;
        // A null clause means the server has no such form, so a row with no assigned field cannot
        // be sent.
        if (!defaultRow)
            throw EDatabaseError("Cannot insert into " + table + ": no field of the new row was given a value");
        return sql + " " + defaultRow;
    }
    std::string names;
    std::string markers;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            names += ", ";
            markers += ", ";
        }
        names += connection.QuoteIdentifier(columns[i]);
        markers += connection.ParameterMarker(static_cast<int>(i));
    }
    return sql + " (" + names + ") VALUES (" + markers + ")";
}

}  // namespace engine
