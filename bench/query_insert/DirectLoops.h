#pragma once
#include <cstdint>
#include <string>

#include "BenchTables.h"
#include "Stopwatch.h"

// The loops a programmer would write straight on each client library: prepare the
// INSERT once, then per row bind, execute and commit. Each connects first, then times
// the loop from preparing to the last commit. Failures raise std::runtime_error
// carrying the client's message.
//
// `table` is written as the server reads it (already quoted where needed).
enum class DirectCommit {
    AutoCommit,         // the server commits each statement on its own
    TransactionPerRow,  // BEGIN (or its client call), INSERT, COMMIT: what the query layer sends
};

LoopTiming RunDirectPostgreSql(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode);
LoopTiming RunDirectMariaDb(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode);
LoopTiming RunDirectSqlite(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode);
// Firebird has no auto-commit in its API: every row starts and commits a transaction.
LoopTiming RunDirectFirebird(const BenchTarget& target, const std::string& table, int64_t rows);

// INSERT INTO <table> (<the bench columns>) VALUES (<markers>), the i-th marker (from 1)
// made by `marker`.
std::string DirectInsertSql(const std::string& table, std::string (*marker)(int));
