/*
 * Creates the grid table and fills it on the server, with each row derived from its number g.
 * SQLite gets the rows from a recursive CTE, and every other kind gets them from generate_series,
 * which PostgreSQL provides. GridSelect reads the same six columns back.
 */
#include "GridRows.h"

#include "BenchSql.h"

void CreateGridRows(const BenchTarget& target, int64_t rows) {
    const std::string n = std::to_string(rows);
    const std::string create = std::string("CREATE TABLE ") + kGridTable +
                               " (id INTEGER, code VARCHAR(20), amount NUMERIC(12,2), ratio DOUBLE PRECISION, "
                               "created TIMESTAMP, note TEXT)";
    // SQLite needs round() so the amount keeps two decimals. For g = 123456, the amount is (123456
    // % 100000) / 100.0 = 234.56.
    if (target.kind == dtSQLite) {
        RunStatements(target,
                      {create, std::string("INSERT INTO ") + kGridTable +
                                   " WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < " + n +
                                   ") SELECT g, 'code-' || g, round((g % 100000) / 100.0, 2), g * 0.5, "
                                   "datetime('2024-01-01', '+' || g || ' seconds'), "
                                   "'a longer note for row ' || g FROM s"});
        return;
    }
    // Here the NUMERIC(12,2) column itself limits the amount to two decimals.
    RunStatements(target, {create, std::string("INSERT INTO ") + kGridTable +
                                       " SELECT g, 'code-' || g, (g % 100000) / 100.0, g * 0.5, "
                                       "timestamp '2024-01-01' + g * interval '1 second', "
                                       "'a longer note for row ' || g FROM generate_series(1, " +
                                       n + ") g"});
}

std::string GridSelect() { return std::string("SELECT id, code, amount, ratio, created, note FROM ") + kGridTable; }
