#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "BenchTargets.h"
#include "ServerFacts.h"

// A source table filled with CopyRowSource's rows 0..rows-1 through its server's bulk path.
struct SourceTable {
    std::string kindName;
    BenchTarget target;
    std::string table;
    int64_t rows = 0;
    int64_t generatedBytes = 0;  // GeneratedBytes(rows)
    TableSize serverSize;
    double fillSeconds = 0;
};

// The source tables of a run, each made on first use and kept for every pair that reads
// it: one database per server kind, one file per SQLite table, all in `scratchFolder`.
class SourceTables {
public:
    explicit SourceTables(std::string scratchFolder) : scratch_(std::move(scratchFolder)) {}
    const SourceTable& Get(const std::string& kindName, int64_t rows);

private:
    const BenchTarget& DatabaseOf(const std::string& kindName, int64_t rows);

    std::string scratch_;
    std::map<std::string, BenchTarget> databases_;
    std::map<std::pair<std::string, int64_t>, SourceTable> tables_;
};
