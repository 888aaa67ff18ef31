#pragma once
#include <string>
#include <vector>

#include "BenchTables.h"

// The server kinds the benchmark can run, by the names the command line takes.
const std::vector<std::string>& BenchKindNames();

// A new empty database of kind `name` on the test servers (or, for SQLite, a new file in
// `scratchFolder`). Raises with the reason when that server is not running.
BenchTarget MakeTarget(const std::string& name, const std::string& scratchFolder);
