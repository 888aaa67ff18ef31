/*
 * Times pgloader against the product's clone and copy as each moves the same SQLite table into a
 * fresh PostgreSQL database, round by round. Each run gets a new target, is checked by counting
 * the rows that arrived, and adds a rows-per-second rate to its list. The medians are then
 * compared and printed. Any failure ends all rounds and is kept in the result with the rates
 * measured so far.
 */
#include "LoaderComparison.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "BenchFormat.h"
#include "BenchSql.h"
#include "CopyCase.h"
#include "ProcessUsage.h"
#include "RoundStatistics.h"
#include "Stopwatch.h"

namespace {

double RunPgloader(const SourceTable& source, const BenchTarget& target, const std::string& scratch, int round) {
    // One log per round in the scratch folder; for example, pgloader-3.log for round 3.
    const std::string log = (std::filesystem::path(scratch) / ("pgloader-" + std::to_string(round) + ".log")).string();
    // The password goes by the environment, never on a command line others can read.
    setenv("PGPASSWORD", target.password.c_str(), 1);
    // The URL carries no password; the password travels in PGPASSWORD, set above.
    const std::string url =
        "postgresql://" + target.user + "@" + target.host + ":" + std::to_string(target.port) + "/" + target.database;
    const Stopwatch stopwatch;
    // The paths go in as the shell's positional parameters, with pgloader as $0, so quotes or
    // spaces in them are never parsed as shell syntax. exec makes pgloader replace the shell, and
    // all its output goes to the log.
    const ChildUsage usage = RunChild({"/bin/sh", "-c", "exec pgloader \"$1\" \"$2\" >\"$3\" 2>&1", "pgloader",
                                       "sqlite://" + source.target.database, url, log});
    // The time covers the whole child run, startup included.
    const double seconds = stopwatch.Elapsed().seconds;
    unsetenv("PGPASSWORD");
    if (usage.exitCode != 0)
        throw std::runtime_error("pgloader ended with exit " + std::to_string(usage.exitCode) + ", see " + log);
    // A zero exit is not enough: the destination must hold exactly source.rows rows.
    const int64_t arrived = CountRows(target, source.table);
    if (arrived != source.rows)
        throw std::runtime_error("pgloader left " + std::to_string(arrived) + " rows of " +
                                 std::to_string(source.rows) + ", see " + log);
    return seconds;
}

// Runs the product's clone and copy as a CaseKind::CloneAndCopy case through RunCaseInChild; the
// table keeps its source name in the destination. Success needs no failure text, the right row
// count on the server, the importer's count matching, and no error rows.
double RunCloneAndCopy(const SourceTable& source, const BenchTarget& target, const std::string& scratch) {
    CopyCase step;
    step.kind = CaseKind::CloneAndCopy;
    step.rows = source.rows;
    step.destinationKind = "postgresql";
    step.destinationDatabase = target.database;
    step.destinationTable = source.table;
    step.sourceKind = source.kindName;
    step.sourceDatabase = source.target.database;
    step.sourceTable = source.table;
    const CaseResult result = RunCaseInChild(step, scratch);
    if (!result.failure.empty()) throw std::runtime_error("clone and copy: " + result.failure);
    const int64_t arrived = CountRows(target, source.table);
    if (arrived != source.rows || result.importedRows != source.rows || result.errorRows != 0)
        throw std::runtime_error("clone and copy left " + std::to_string(arrived) + " rows of " +
                                 std::to_string(source.rows) + "; first error: " + result.firstError);
    return result.seconds;
}

}  // namespace

LoaderComparison CompareWithPgloader(const SourceTable& source, const CopyOptions& options) {
    LoaderComparison comparison;
    comparison.rows = source.rows;
    const double rows = static_cast<double>(source.rows);
    try {
        for (int round = 1; round <= options.loaderRounds; ++round) {
            // which goes first alternates, so that a drift of the disk's speed favours neither
            for (const bool pgloaderNow : {round % 2 == 1, round % 2 == 0}) {
                // Called before each run, so every run starts after the same flush.
                FlushFileSystems();
                const std::string name = (pgloaderNow ? "pgloader_" : "product_") + std::to_string(round);
                // A new database per run, for example product_2 for the product in round 2, so no
                // run loads into another run's tables.
                const BenchTarget target = MakeTarget("postgresql", options.scratch, name);
                if (pgloaderNow)
                    comparison.pgloaderRates.push_back(rows / RunPgloader(source, target, options.scratch, round));
                else
                    comparison.productRates.push_back(rows / RunCloneAndCopy(source, target, options.scratch));
                std::printf("  loader round %d: %-22s %9.0f rows/s\n", round,
                            pgloaderNow ? "pgloader" : "clone and copy",
                            pgloaderNow ? comparison.pgloaderRates.back() : comparison.productRates.back());
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& error) {
        // Rates from finished runs stay, so the medians use whatever completed.
        comparison.failure = error.what();
    }
    return comparison;
}

void PrintLoaderComparison(const LoaderComparison& comparison) {
    std::printf("\n== SQLite -> PostgreSQL against pgloader, %lld rows, median of %zu rounds\n",
                static_cast<long long>(comparison.rows), comparison.productRates.size());
    if (!comparison.failure.empty()) std::printf("  stopped: %s\n", comparison.failure.c_str());
    const double pgloader = Median(comparison.pgloaderRates);
    const double product = Median(comparison.productRates);
    // A pgloader median of 0 gives a ratio of 0 instead of a division. For example, 100000 against
    // 120000 rows/s gives 1.200.
    const double ratio = pgloader > 0 ? product / pgloader : 0;
    std::printf("  pgloader %s rows/s, clone and copy %s rows/s: %.3f  (>= 1.00)  %s\n", Fixed(pgloader, 0).c_str(),
                Fixed(product, 0).c_str(), ratio, comparison.failure.empty() && ratio >= 1.0 ? "YES" : "NO");
    std::fflush(stdout);
}
