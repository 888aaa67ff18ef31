#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A copy the benchmark measures: rows of a source kind into a destination kind, by the
// names ReachTarget takes.
struct CopyPair {
    std::string name;  // "sqlite-postgresql", as --pairs takes it
    std::string source;
    std::string destination;
};

const std::vector<CopyPair>& KnownPairs();

struct CopyOptions {
    int64_t rows = 100000;      // the ticked, unticked and floor runs
    int64_t bigRows = 1000000;  // the large unticked run and its bulk floor
    // The ticked rows and the per-row floor's are split into this many rounds of one run
    // each, so that a disk whose flushes slow down or speed up (a shared machine) weighs
    // on both alike.
    int rounds = 10;
    // The unticked copy into PostgreSQL that shows its memory does not grow with the
    // rows; 0 leaves it out.
    int64_t memoryRows = 10000000;
    // Alternating rounds of pgloader against the clone and copy of the same SQLite file
    // (options.bigRows rows); 0 leaves them out.
    int loaderRounds = 3;
    // PostgreSQL tables of 32 columns whose describing is counted; 0 leaves it out.
    int describedTables = 1000;
    std::vector<CopyPair> pairs = KnownPairs();
    std::string scratch;  // SQLite files and the children's result files
};

// Exits with the usage text on a bad command line.
CopyOptions ParseCopyOptions(int argc, char** argv);
