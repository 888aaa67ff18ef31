/*
 * Describes the benchmark table's 13 columns once, with each column's type spelled for SQLite,
 * PostgreSQL, MariaDB and Firebird. The CREATE TABLE, column list and INSERT text are all built
 * from that one array, so their column order always agrees. Every identifier goes through
 * QuoteIdentifier for the chosen kind. The placeholder syntax comes from a function the caller
 * supplies.
 */
#include "CopyColumns.h"

namespace {

// One column: its name and its type text on each server kind.
struct ColumnTypes {
    const char* name;
    const char* sqlite;
    const char* postgresql;
    const char* mariadb;
    const char* firebird;
};

// Firebird's DECIMAL stops at 18 digits; the generated values of "fine" keep within them.
const ColumnTypes kColumns[] = {
    {"id", "INTEGER", "INTEGER", "INTEGER", "INTEGER"},
    {"qty", "INTEGER", "INTEGER", "INTEGER", "INTEGER"},
    {"big", "BIGINT", "BIGINT", "BIGINT", "BIGINT"},
    {"price", "DECIMAL(15,2)", "NUMERIC(15,2)", "DECIMAL(15,2)", "DECIMAL(15,2)"},
    {"fine", "DECIMAL(38,10)", "NUMERIC(38,10)", "DECIMAL(38,10)", "DECIMAL(18,10)"},
    {"ratio", "DOUBLE", "DOUBLE PRECISION", "DOUBLE", "DOUBLE PRECISION"},
    {"name", "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)"},
    {"notes", "TEXT", "TEXT", "TEXT", "BLOB SUB_TYPE TEXT"},
    {"data", "BLOB", "BYTEA", "BLOB", "BLOB SUB_TYPE BINARY"},
    {"born", "DATE", "DATE", "DATE", "DATE"},
    {"alarm", "TIME", "TIME", "TIME", "TIME"},
    {"stamp", "DATETIME", "TIMESTAMP(6)", "DATETIME(6)", "TIMESTAMP"},
    {"active", "BOOLEAN", "BOOLEAN", "BOOLEAN", "BOOLEAN"},
};

// Any kind other than SQLite, PostgreSQL and dtMySql gets the Firebird spelling.
const char* TypeOn(TQdDatabaseType kind, const ColumnTypes& column) {
    switch (kind) {
        case dtSQLite: return column.sqlite;
        case dtPostgreSql: return column.postgresql;
        case dtMySql: return column.mariadb;
        default: return column.firebird;
    }
}

}  // namespace

const std::vector<std::string>& CopyColumnNames() {
    // Filled once from kColumns on the first call and returned by reference afterwards.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ColumnTypes& column : kColumns) list.push_back(column.name);
        return list;
    }();
    return names;
}

std::string CreateCopyTableSql(TQdDatabaseType kind, const std::string& table) {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(kind, table) + " (";
    for (const ColumnTypes& column : kColumns) {
        // Comparing addresses finds the first element: every column but the first is preceded by a
        // comma.
        if (&column != kColumns) sql += ", ";
        sql += QuoteIdentifier(kind, column.name) + " " + TypeOn(kind, column);
        // The first column, id, becomes the key, e.g. "(<id> INTEGER NOT NULL PRIMARY KEY, <qty>
        // INTEGER, ...)".
        if (&column == kColumns) sql += " NOT NULL PRIMARY KEY";
    }
    return sql + ")";
}

std::string CopyColumnList(TQdDatabaseType kind) {
    std::string list;
    for (const std::string& name : CopyColumnNames()) list += (list.empty() ? "" : ", ") + QuoteIdentifier(kind, name);
    return list;
}

std::string CopyInsertSql(TQdDatabaseType kind, const std::string& table, std::string (*marker)(int)) {
    std::string markers;
    // Marker numbers run from 1; a marker function returning "$" plus its number would give "$1,
    // $2, ..., $13" for the 13 columns.
    for (size_t i = 0; i < CopyColumnNames().size(); ++i) markers += (i ? ", " : "") + marker(static_cast<int>(i) + 1);
    return "INSERT INTO " + QuoteIdentifier(kind, table) + " (" + CopyColumnList(kind) + ") VALUES (" + markers + ")";
}
