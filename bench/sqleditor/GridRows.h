#pragma once
#include <cstdint>
#include <string>

#include "BenchTargets.h"

// The result the grid benchmark shows: a table of six columns of mixed types (integer,
// short text, exact decimal, double, timestamp, long text), filled on the server itself.
inline constexpr const char* kGridTable = "grid_rows";

void CreateGridRows(const BenchTarget& target, int64_t rows);

// The statement both sides of the comparison run.
std::string GridSelect();
