/*
 * Creates the given number of 32-column PostgreSQL tables and times describing each one through
 * TQdTableInfos::AddTable. pg_stat_statements supplies the server's own statement count, which is
 * averaged per table and compared with a ceiling of 8. Any exception along the way is stored as
 * the measure's failure text, which PrintDescribing prints instead of the figures.
 */
#include "DescribeTables.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "BenchSql.h"
#include "BenchTargets.h"
#include "QdDbConnectionInfo.h"
#include "QdTableInfo.h"
#include "Stopwatch.h"

namespace {

// PrintDescribing shows YES when the average is at or below this.
constexpr double kStatementsPerTable = 8;

// Columns c1..c31 take these types by column % 8, so c1 is INTEGER and c8 VARCHAR(40).
const char* const kColumnTypes[] = {"VARCHAR(40)", "INTEGER", "NUMERIC(12,2)", "DATE",
                                    "TIMESTAMP",   "BOOLEAN", "TEXT",          "BYTEA"};

std::string CreateTableSql(int table) {
    std::string sql = "CREATE TABLE described_" + std::to_string(table) + " (id INTEGER PRIMARY KEY";
    for (int column = 1; column < 32; ++column) sql += ", c" + std::to_string(column) + " " + kColumnTypes[column % 8];
    return sql + ")";
}

// std::stod raises std::exception subclasses on bad text, so those failures also end up in the
// measure.
double Number(const std::vector<std::string>& row) {
    if (row.empty()) throw std::runtime_error("the statement count gave no row");
    return std::stod(row[0]);
}

}  // namespace

DescribeMeasure MeasureDescribing(int tables, const std::string& scratch) {
    DescribeMeasure measure;
    measure.tables = tables;
    try {
        const BenchTarget target = MakeTarget("postgresql", scratch, "described");
        // Runs before the tables are created; IF NOT EXISTS keeps reruns from failing.
        std::vector<std::string> statements = {"CREATE EXTENSION IF NOT EXISTS pg_stat_statements"};
        for (int table = 1; table <= tables; ++table) statements.push_back(CreateTableSql(table));
        RunStatements(target, statements);

        TQdDbConnectionInfo info(true);
        DescribeTarget(info, target, deSqlDB);
        info.Open();
        // The reset comes after info.Open(), so the CREATE statements and the describing
        // connection's log-in drop out of the count.
        FirstRow(target, "SELECT pg_stat_statements_reset()");
        // Only the AddTable loop is timed.
        const Stopwatch stopwatch;
        TQdTableInfos described(nullptr, &info);
        for (int table = 1; table <= tables; ++table) {
            const TQdTableInfo& model = described.AddTable("public", "described_" + std::to_string(table), false);
            // A table that does not come back with all 32 columns ends the whole measure as a
            // failure.
            if (model.AllFields().Count() != 32)
                throw std::runtime_error("described_" + std::to_string(table) + " came out with " +
                                         std::to_string(model.AllFields().Count()) + " columns");
        }
        measure.seconds = stopwatch.Elapsed().seconds;
        // The counting connection's own statements are left out; its log-in's are not.
        const double counted =
            Number(FirstRow(target, "SELECT sum(calls) FROM pg_stat_statements WHERE dbid = (SELECT oid FROM "
                                    "pg_database WHERE datname = current_database()) AND query NOT LIKE "
                                    "'%pg_stat_statements%'"));
        // For example, 800 calls over 100 tables gives 8.00, which still passes.
        measure.statementsPerTable = counted / tables;
    } catch (const std::exception& error) {
        measure.failure = error.what();
    }
    return measure;
}

void PrintDescribing(const DescribeMeasure& measure) {
    std::printf("\n== describing %d PostgreSQL tables of 32 columns (TQdTableInfos::AddTable)\n", measure.tables);
    // An empty failure means the figures are valid.
    if (!measure.failure.empty()) {
        std::printf("  stopped: %s\n", measure.failure.c_str());
        return;
    }
    std::printf("  %.1f s; %.2f statements a table, as the server counts them  (<= %.0f)  %s\n", measure.seconds,
                measure.statementsPerTable, kStatementsPerTable,
                measure.statementsPerTable <= kStatementsPerTable ? "YES" : "NO");
    std::fflush(stdout);
}
