#pragma once
#include <string>
#include <vector>

#include "BenchTargets.h"

// The server kinds the benchmark can run, by the names the command line takes
// (MakeTarget makes a database of each).
const std::vector<std::string>& BenchKindNames();
