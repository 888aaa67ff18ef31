/*
 * Builds the benchmark's source tables on demand and caches them for the whole run. Get first asks
 * DatabaseOf for the target database, then creates the table, bulk-loads it, times the fill,
 * checks the row count and records the server's size of it. DatabaseOf keeps one target per kind
 * and database name. Every SQLite row count gets its own database, while the other kinds share one
 * named copy_source.
 */
#include "SourceTables.h"

#include <stdexcept>

#include "BenchSql.h"
#include "CopyColumns.h"
#include "CopyRows.h"
#include "DirectClient.h"
#include "Stopwatch.h"

const BenchTarget& SourceTables::DatabaseOf(const std::string& kindName, int64_t rows) {
    // SQLite's server-reported size is its file's: one table a file.
    const std::string name = kindName == "sqlite" ? "copy_source_" + std::to_string(rows) : "copy_source";
    // The key joins kind and database name. For example, sqlite with 1000 rows gives
    // "sqlite/copy_source_1000", and postgresql gives "postgresql/copy_source" for every row
    // count.
    auto found = databases_.find(kindName + "/" + name);
    if (found == databases_.end())
        found = databases_.emplace(kindName + "/" + name, MakeTarget(kindName, scratch_, name)).first;
    return found->second;
}

const SourceTable& SourceTables::Get(const std::string& kindName, int64_t rows) {
    const auto key = std::make_pair(kindName, rows);
    // A repeated kind and row count returns the cached table without filling it again.
    if (const auto found = tables_.find(key); found != tables_.end()) return found->second;

    SourceTable source;
    source.kindName = kindName;
    source.target = DatabaseOf(kindName, rows);
    source.table = "copy_source_" + std::to_string(rows);
    source.rows = rows;
    source.generatedBytes = GeneratedBytes(rows);
    RunStatements(source.target, {CreateCopyTableSql(source.target.kind, source.table)});
    const Stopwatch stopwatch;
    ConnectDirect(source.target)->BulkLoad(source.table, rows);
    source.fillSeconds = stopwatch.Elapsed().seconds;
    // A count that differs throws before the table is cached, so no short table is ever handed
    // out.
    const int64_t counted = CountRows(source.target, source.table);
    if (counted != rows)
        throw std::runtime_error("the source " + source.table + " holds " + std::to_string(counted) + " rows, not " +
                                 std::to_string(rows));
    source.serverSize = ServerTableSize(source.target, source.table);
    // References into a std::map stay valid when later entries are added, so earlier returned
    // tables remain usable.
    return tables_.emplace(key, std::move(source)).first->second;
}
