#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BenchTargets.h"

// Statements and small queries sent through the product (SQLDB engine), each call on a
// connection of its own, so that only committed rows are seen.

// Runs the statements in order, then commits them.
void RunStatements(const BenchTarget& target, const std::vector<std::string>& statements);

// Committed rows of `table` (a plain name, quoted here).
int64_t CountRows(const BenchTarget& target, const std::string& table);

// The first row of what `sql` gives, each column as text ("NULL" for NULL); empty when
// it gives no row.
std::vector<std::string> FirstRow(const BenchTarget& target, const std::string& sql);
