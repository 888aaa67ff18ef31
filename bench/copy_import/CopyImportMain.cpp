// tabulon_bench_copy_import [--rows N] [--big-rows N] [--rounds R] [--pairs a,b,...] [--memory-rows N]
//                           [--loader-rounds R] [--described-tables N] [--scratch DIR]
//
// Copies a table of everyday column kinds through TQdDataImporter between pairs of
// server kinds: N rows ticked (each row committed), N rows unticked (one transaction)
// and the big count unticked, each beside the floors measured on the same destination
// in the same run: a direct per-row committed INSERT loop and the server's bulk path.
// The ticked rows and the per-row floor's run in R alternating rounds (default 10), and
// their comparison is the median round's, so that bursts of slow flushes from elsewhere
// on a shared disk do not decide it. Prints rows per second, each import's peak memory
// growth against the source data's size, and the targets with YES or NO. Every step runs in a child process of its own
// (this program again, "case ..."), so its peak memory is its own. Beside the pairs: a
// copy of 1% refused rows into PostgreSQL and MariaDB, an unticked copy of the memory
// run's rows into PostgreSQL, pgloader against the clone and copy of the big SQLite
// file (pgloader from scripts/install-deps.sh --bench), and the statements that
// describing PostgreSQL tables of 32 columns costs.
//
// The servers come from TABULON_TEST_SERVERS (run.sh starts them with durable settings).
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "CopyCase.h"
#include "CopyOptions.h"
#include "CopyPairRun.h"
#include "CopyReport.h"
#include "DescribeTables.h"
#include "LoaderComparison.h"
#include "SourceTables.h"
#include "Stopwatch.h"
#include "TestServers.h"

namespace {

// A folder of this run's own inside the one given, so that removing it afterwards never
// touches anything else.
std::string RunFolder(const std::string& parent) {
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::absolute(parent);
    const std::filesystem::path folder = base / ("tabulon-copy-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "case") return RunCaseMain(argc, argv);

    CopyOptions options = ParseCopyOptions(argc, argv);
    const char* servers = std::getenv("TABULON_TEST_SERVERS");
    if (servers == nullptr || *servers == '\0') {
        // The children must reach the same servers; servers of the parent's own would not be theirs.
        std::cerr << "TABULON_TEST_SERVERS is not set: start the benchmark with bench/copy_import/run.sh\n";
        return 2;
    }
    options.scratch = RunFolder(options.scratch);
    PrintRunHeader(options);
    std::cout << (testsupport::ServersDurability() == testsupport::Durability::Durable
                      ? "servers: started with their durability defaults (TABULON_TEST_SERVERS_DURABLE=1)\n"
                      : "servers: started with the tests' fast settings: commits never wait for the disk, so the "
                        "per-row numbers are NOT what users see\n");

    SourceTables sources(options.scratch);
    std::vector<PairRun> runs;
    bool allWell = true;
    const Stopwatch stopwatch;
    for (const CopyPair& pair : options.pairs) {
        runs.push_back(RunPair(pair, options, sources));
        allWell = allWell && runs.back().failure.empty();
        for (const MeasuredCase& measured : runs.back().cases) allWell = allWell && measured.problem.empty();
    }
    bool fromSqliteToPostgres = false;
    for (const CopyPair& pair : options.pairs) fromSqliteToPostgres |= pair.name == "sqlite-postgresql";
    if (fromSqliteToPostgres && options.loaderRounds > 0) {
        std::cout << "\n== pgloader against clone and copy\n";
        const LoaderComparison comparison = CompareWithPgloader(sources.Get("sqlite", options.bigRows), options);
        allWell = allWell && comparison.failure.empty();
        PrintSummary(runs, stopwatch.Elapsed().seconds);
        PrintLoaderComparison(comparison);
    } else {
        PrintSummary(runs, stopwatch.Elapsed().seconds);
    }
    if (options.describedTables > 0) {
        const DescribeMeasure describing = MeasureDescribing(options.describedTables, options.scratch);
        allWell = allWell && describing.failure.empty();
        PrintDescribing(describing);
    }

    std::error_code ignored;
    std::filesystem::remove_all(options.scratch, ignored);
    return allWell ? 0 : 1;
}
