#pragma once
#include <cstdint>
#include <string>

#include "BenchTables.h"
#include "Stopwatch.h"

struct QueryLoopResult {
    LoopTiming timing;           // from the first Insert to the last committed Post
    int64_t heldRecords = 0;     // the query's RecordCount after the loop
    int64_t residentGrowth = 0;  // bytes the process grew by while the query stayed open
};

// Inserts `rows` rows into `table` through TQdQuery on `engine`: opened on the table's
// one-row SELECT, then per row Insert, FieldByName(..).SetValue(..) and Post, each Post
// applied and committed by the query.
QueryLoopResult RunQueryLoop(const BenchTarget& target, TQdDatabaseEngineType engine, const std::string& table,
                             int64_t rows);
