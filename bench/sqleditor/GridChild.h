#pragma once
#include <string>

#include "BenchTargets.h"

// One measurement in a process of its own, so that what it costs the process is its own:
// "query" opens the grid's SELECT with a TQdQuery as the SQL editor's worker does and
// stops when every row is fetched; "tab" runs it from a query tab's Execute to the first
// painted grid. Both connect and run a first statement before they measure. Writes
// seconds (wall-clock and CPU), resident bytes before and after, and the rows seen to
// `resultFile`.
int RunGridChild(const std::string& mode, const BenchTarget& target, const std::string& resultFile);
