#pragma once
#include <cstdint>
#include <string>

#include "BenchTargets.h"

// What the servers themselves say, read through the product: how durable a commit is,
// and how big a table is on disk.

// "fsync=on synchronous_commit=on ..." for PostgreSQL, the InnoDB flush settings and
// local_infile for MariaDB, forced writes for Firebird, journal mode and synchronous for
// SQLite. A setting that cannot be read shows as the reason.
std::string DurabilitySettings(const BenchTarget& target);

struct TableSize {
    int64_t bytes = -1;  // -1: not known
    std::string how;     // where the number comes from
};
// SQLite: the file's size (the bench keeps one table a file).
TableSize ServerTableSize(const BenchTarget& target, const std::string& table);
