#pragma once
#include <cstdint>
#include <string>

#include "BenchTargets.h"
#include "Stopwatch.h"

struct ImportOutcome {
    LoopTiming timing;           // Execute alone: opening the source rows to the last commit
    int64_t residentBefore = 0;  // the process's RSS once connected, before Execute
    int64_t importedRows = 0;    // the importer's list of rows that arrived
    int64_t errorRows = 0;
    std::string firstError;  // the first line of its error list, shortened
};

// Copies every row of `sourceTable` into the empty `destinationTable` through
// TQdDataImporter on the SQLDB engine, every column mapped onto the one of the same
// name, as the main window sets a copy up. `ticked`: Execute(true), each row committed;
// otherwise Execute(false), the run in one transaction.
ImportOutcome ImportCopy(const BenchTarget& source, const std::string& sourceTable, const BenchTarget& destination,
                         const std::string& destinationTable, bool ticked);

// Describes `sourceTable`, clones it under its own name into `destination`, describes
// the new table and copies every column by Execute(false); the timing covers all of it.
ImportOutcome CloneAndCopy(const BenchTarget& source, const std::string& sourceTable, const BenchTarget& destination);
