#pragma once
#include <cstdint>
#include <string>

#include "QdDatabaseTypes.h"

class TQdDbConnectionInfo;

// One database of one server kind made for this run, and how to reach it.
struct BenchTarget {
    std::string label;  // "PostgreSQL", "Firebird embedded", ...
    TQdDatabaseType kind = dtSQLite;
    std::string host;   // empty: a local file (SQLite, embedded Firebird)
    int port = 0;
    std::string user;
    std::string password;
    std::string database;  // database name or file path, as the product is given it
};

// The description the product connects to `target` with, on `engine`.
void DescribeTarget(TQdDbConnectionInfo& info, const BenchTarget& target, TQdDatabaseEngineType engine);

// Creates the mixed-type table `table` (a plain lower-case name) through the product.
void CreateBenchTable(const BenchTarget& target, const std::string& table);

// Committed rows of `table`, read through a connection of its own.
int64_t CountRows(const BenchTarget& target, const std::string& table);
