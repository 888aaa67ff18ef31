#include "drivers/sqlite/SqliteColumns.h"

#include <map>
#include <set>
#include <utility>

#include "data/TextScan.h"

namespace drivers::sqlite {

namespace {

// Names the storage class as SQLite spells it in declarations. NULL, and so every column read
// without a row, gets an empty name.
const char* StorageClassName(int storageClass) {
    switch (storageClass) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_BLOB: return "BLOB";
        default: return "";
    }
}

std::string QuotedLiteral(const std::string& text) { return textscan::Quoted(text, textscan::kSingleQuotes); }

std::string QuotedName(const std::string& name) { return textscan::Quoted(name, textscan::kDoubleQuotes); }

using TableName = std::pair<std::string, std::string>;  // database ("main", ...), table

// Generated columns of a table: the server refuses values for them. Libraries older than
// table_xinfo know no generated columns, so a failing lookup finds none.
std::set<std::string> GeneratedColumns(Session& session, const TableName& table) {
    std::set<std::string> generated;
    const Api& api = session.api();
    std::string sql = "PRAGMA " + QuotedName(table.first) + ".table_xinfo(" + QuotedLiteral(table.second) + ")";
    sqlite3_stmt* raw = nullptr;
    if (api.prepare_v2(session.db(), sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) return {};
    // In table_xinfo rows, column 1 is the column name and column 6 the hidden flag.
    while (api.step(raw) == SQLITE_ROW) {
        // hidden: 2 for a virtual, 3 for a stored generated column
        if (api.column_int64(raw, 6) >= 2) generated.insert(reinterpret_cast<const char*>(api.column_text(raw, 1)));
    }
    api.finalize(raw);
    return generated;
}

}  // namespace

std::vector<ResultColumn> DescribeColumns(const Statement& statement, bool hasRow) {
    const Api& api = statement.api();
    sqlite3_stmt* stmt = statement.get();
    // All four optional functions must be present. With any of them missing, every column is
    // treated as an expression and keeps the ColumnInfo defaults for nullability, auto-increment
    // and read-only.
    const bool knowsOrigins =
        api.column_table_name && api.column_origin_name && api.column_database_name && api.table_column_metadata;
    std::map<TableName, std::set<std::string>> generatedByTable;

    int count = api.column_count(stmt);
    std::vector<ResultColumn> columns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ResultColumn& column = columns[static_cast<size_t>(i)];
        const char* name = api.column_name(stmt, i);
        const char* declared = api.column_decltype(stmt, i);
        // Without a row there is no value to inspect, so SQLITE_NULL leaves the declared type as
        // the only clue.
        int storageClass = hasRow ? api.column_type(stmt, i) : SQLITE_NULL;

        column.type = MapColumnType(declared ? declared : "", storageClass);
        column.info.name = name ? name : "";
        column.info.nativeType = declared ? declared : StorageClassName(storageClass);
        column.info.fieldType = column.type.fieldType;
        column.info.size = column.type.size;
        column.info.precision = column.type.precision;
        column.info.scale = column.type.scale;

        const char* table = knowsOrigins ? api.column_table_name(stmt, i) : nullptr;
        if (!table) continue;  // an expression
        const char* database = api.column_database_name(stmt, i);
        const char* origin = api.column_origin_name(stmt, i);
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        // When this lookup fails, nullable and autoIncrement keep their defaults.
        if (api.table_column_metadata(statement.session().db(), database, table, origin, nullptr, nullptr, &notNull,
                                      &primaryKey, &autoIncrement) == SQLITE_OK) {
            column.info.nullable = notNull == 0;
            column.info.autoIncrement = autoIncrement != 0;
        }
        // A missing database name is taken as "main".
        TableName key{database ? database : "main", table};
        auto found = generatedByTable.find(key);
        // table_xinfo runs once per distinct database and table, however many of that table's
        // columns the result has.
        if (found == generatedByTable.end())
            found = generatedByTable.emplace(key, GeneratedColumns(statement.session(), key)).first;
        column.info.readOnly = found->second.contains(origin ? origin : "");
    }
    return columns;
}

}  // namespace drivers::sqlite
