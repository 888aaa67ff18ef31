#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CopyOptions.h"
#include "SourceTables.h"

// pgloader (the loader a user would otherwise reach for) against the product's clone and
// copy of the same SQLite file, each into a new PostgreSQL database of its own, in
// alternating rounds: pgloader's own total as a command against the whole clone and copy.
struct LoaderComparison {
    int64_t rows = 0;
    std::vector<double> pgloaderRates;  // rows per second, one a round
    std::vector<double> productRates;
    std::string failure;  // what stopped the comparison; empty when every round ran
};

LoaderComparison CompareWithPgloader(const SourceTable& source, const CopyOptions& options);
void PrintLoaderComparison(const LoaderComparison& comparison);
