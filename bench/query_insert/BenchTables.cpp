/*
 * Creates the ten-column benchmark table with one statement. The column types are chosen per
 * database kind, and the column names stay in BenchColumnNames' order.
 */
#include "BenchTables.h"

#include "BenchSql.h"

namespace {

// id, big_value, amount, ratio, name, notes, payload, born_on, changed_at, active
std::string ColumnsDdl(TQdDatabaseType kind) {
    const std::string numbers =
        "id INTEGER NOT NULL PRIMARY KEY, big_value BIGINT, amount DECIMAL(15,2), ratio DOUBLE PRECISION, "
        "name VARCHAR(100), ";
    // PostgreSQL and MariaDB keep microseconds through (6). Firebird uses text and binary blob
    // subtypes. Every other kind, SQLite included, takes the default types.
    switch (kind) {
        case dtPostgreSql:
            return numbers + "notes TEXT, payload BYTEA, born_on DATE, changed_at TIMESTAMP(6), active BOOLEAN";
        case dtMySql: return numbers + "notes TEXT, payload BLOB, born_on DATE, changed_at DATETIME(6), active BOOLEAN";
        case dtFirebirdd:
            return numbers +
                   "notes BLOB SUB_TYPE TEXT, payload BLOB SUB_TYPE BINARY, born_on DATE, changed_at TIMESTAMP, "
                   "active BOOLEAN";
        default: return numbers + "notes TEXT, payload BLOB, born_on DATE, changed_at TIMESTAMP, active BOOLEAN";
    }
}

}  // namespace

void CreateBenchTable(const BenchTarget& target, const std::string& table) {
    // Only the table name is quoted. The column names are plain lower-case and go in unquoted.
    RunStatements(target,
                  {"CREATE TABLE " + QuoteIdentifier(target.kind, table) + " (" + ColumnsDdl(target.kind) + ")"});
}
