#pragma once
#include <cstdint>
#include <string>

#include "BenchSql.h"  // CountRows, for the loops' results
#include "BenchTargets.h"

// Creates the mixed-type table `table` (a plain lower-case name) through the product.
void CreateBenchTable(const BenchTarget& target, const std::string& table);
