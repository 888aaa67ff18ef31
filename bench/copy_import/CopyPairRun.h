#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CopyCase.h"
#include "CopyOptions.h"
#include "SourceTables.h"

// One measured step of a pair and whether the destination then held exactly its rows.
struct MeasuredCase {
    CaseKind kind = CaseKind::DirectEachCommitted;
    int64_t rows = 0;
    int round = 0;          // the per-row floor and the ticked import: which of the alternating runs
    bool refusing = false;  // an unticked import into a table that refuses 1% of the rows
    std::string label;
    CaseResult result;
    int64_t sourceBytes = 0;  // import steps: the source data's generated size
    std::string problem;      // empty: it ran and the counts agree; otherwise what went wrong
    double RowsPerSecond() const { return result.seconds > 0 ? static_cast<double>(rows) / result.seconds : 0; }
    // Import steps: what the run's peak RSS grew to over its RSS before the run.
    int64_t PeakGrowth() const { return result.peakResident - result.residentBefore; }
    double GrowthOverSource() const {
        return sourceBytes > 0 ? static_cast<double>(PeakGrowth()) / static_cast<double>(sourceBytes) : 0;
    }
};

// Of rows 1..rows, those a refusing destination refuses: every hundredth.
int64_t RefusedRows(int64_t rows);

struct PairRun {
    CopyPair pair;
    int64_t rows = 0;  // the options' counts
    int64_t bigRows = 0;
    std::string title;                // "SQLite -> PostgreSQL"
    std::string destinationSettings;  // as the destination reports them
    std::vector<MeasuredCase> cases;
    std::string failure;  // a set-up failure that ended the pair early
};

// Runs the pair's steps in turn, each in a child process and into a new empty table,
// printing each as it ends: options.rounds rounds of the per-row floor and the ticked
// import, their rows adding up to options.rows, then the bulk floor and the unticked
// import of options.rows, and the same of options.bigRows; into PostgreSQL and MariaDB
// the unticked import of options.rows once more into a table that refuses 1% of them,
// and from SQLite into PostgreSQL the unticked import of options.memoryRows.
PairRun RunPair(const CopyPair& pair, const CopyOptions& options, SourceTables& sources);
