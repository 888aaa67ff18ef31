#pragma once
#include <string>

#include "QdDatabaseTypes.h"

class TQdDbConnectionInfo;

// One database of one server kind made for this run, and how to reach it.
struct BenchTarget {
    std::string label;  // "PostgreSQL", "Firebird embedded", ...
    TQdDatabaseType kind = dtSQLite;
    std::string host;  // empty: a local file (SQLite, embedded Firebird)
    int port = 0;
    std::string user;
    std::string password;
    std::string database;  // database name or file path, as the product is given it
};

// The description the product connects to `target` with, on `engine`.
void DescribeTarget(TQdDbConnectionInfo& info, const BenchTarget& target, TQdDatabaseEngineType engine);

// A new empty database of kind `name` ("postgresql", "mariadb", "sqlite", "firebird",
// "firebird-embedded") on the test servers, named after `prefix`; for SQLite and embedded
// Firebird a new file in `scratchFolder`. Raises with the reason when that server is not
// running.
BenchTarget MakeTarget(const std::string& name, const std::string& scratchFolder, const std::string& prefix = "bench");

// The existing database `database` (a name, or a file path) of kind `name`, reached as
// MakeTarget's databases are: how a child process finds what its parent made.
BenchTarget ReachTarget(const std::string& name, const std::string& database);
