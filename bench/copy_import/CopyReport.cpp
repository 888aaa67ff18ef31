/*
 * Prints the per-step table as steps end, and then, per pair and for the whole run, each target
 * with YES or NO. Every rate comes from a pair's MeasuredCase list, and only cases whose problem
 * is empty count. Per-round rates and per-round ticked-over-floor ratios go through Median. Pooled
 * rates divide the summed rows by the summed seconds. PrintSource prints each source table only
 * once across all pairs, through a static set of kind names and row counts.
 */
#include "CopyReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "BenchFormat.h"
#include "CopyRows.h"
#include "RoundStatistics.h"

namespace {

// The ticked import must reach at least 95% of the direct per-row loop's rate.
constexpr double kTickedFloorRatio = 0.95;     // the ticked import against the direct per-row loop
constexpr double kUntickedOverCopy = 0.8;      // into PostgreSQL, against COPY
// Unticked imports into PostgreSQL are held to 0.8 of COPY; into the other kinds, to 0.6 of their
// bulk path.
constexpr double kUntickedOverBulk = 0.6;      // into the other kinds, against their bulk floor
// The import with 1% of its rows refused must keep at least half the rate of the same import with
// none refused.
constexpr double kRefusedOverClean = 0.5;      // 1% refused rows against none
constexpr double kMemoryOverSourceSmall = 2;   // peak growth at the run's row count: 2x the source data
// 16 << 20 is 16,777,216 bytes, 16 MiB, added to the 2x limit at the run's row count.
constexpr int64_t kMemorySlack = 16 << 20;     // ... plus 16 MiB
constexpr double kMemoryOverSourceHuge = 0.5;  // and at the memory run's row count

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Flushing after every line makes each step's output appear as it ends, even when stdout is a
    // pipe or a file.
    std::fflush(stdout);
}

const char* YesNo(bool met) { return met ? "YES" : "NO"; }
// A denominator that is not positive gives 0, so a missing floor shows a ratio of 0 and a NO
// instead of dividing by zero.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// The rows over the time of every run of `kind` whose counts came out right (of `rows`
// rows only, when given): the rounds of a floor or of the ticked import pooled.
double RateOf(const PairRun& run, CaseKind kind, int64_t rows = 0, bool refusing = false) {
    // Pooled, not averaged: rounds of 10,000 rows in 2 s and 10,000 rows in 3 s give 20,000 / 5 =
    // 4,000 rows/s, not the mean of 5,000 and 3,333.
    double seconds = 0;
    int64_t total = 0;
    for (const MeasuredCase& m : run.cases) {
        // rows 0 accepts any row count; refusing must match exactly, so the refusing run never
        // mixes with the refusal-free one.
        if (m.kind != kind || (rows > 0 && m.rows != rows) || !m.problem.empty() || m.refusing != refusing) continue;
        seconds += m.result.seconds;
        total += m.rows;
    }
    return seconds > 0 ? static_cast<double>(total) / seconds : 0;
}

// The rates of the rounds of `kind` whose counts came out right, in round order.
std::vector<double> RoundRates(const PairRun& run, CaseKind kind) {
    std::vector<double> rates;
    for (const MeasuredCase& m : run.cases)
        if (m.kind == kind && m.round > 0 && m.problem.empty()) rates.push_back(m.RowsPerSecond());
    return rates;
}

// Each round's ticked import over the floor of the same round.
std::vector<double> RoundRatios(const PairRun& run) {
    std::vector<double> ratios;
    for (const MeasuredCase& ticked : run.cases) {
        if (ticked.kind != CaseKind::ImportTicked || !ticked.problem.empty()) continue;
        // Each ticked round is matched with the floor of the same round number, so a round whose
        // floor failed contributes no ratio at all.
        for (const MeasuredCase& floor : run.cases)
            if (floor.kind == CaseKind::DirectEachCommitted && floor.round == ticked.round && floor.problem.empty())
                ratios.push_back(Ratio(ticked.RowsPerSecond(), floor.RowsPerSecond()));
    }
    return ratios;
}

std::string Listed(const std::vector<double>& values) {
    std::string text;
    // Values are joined with single spaces, two decimals each.
    for (const double value : values) text.append(text.empty() ? "" : " ").append(Fixed(value, 2));
    return text;
}

double BulkTarget(const std::string& destination) {
    return destination == "postgresql" ? kUntickedOverCopy : kUntickedOverBulk;
}

// The memory target of an import of `rows` rows; 0 where there is none.
double MemoryTarget(const MeasuredCase& m, const PairRun& run) {
    // At the run's row count, the limit is 2x plus the slack measured against the source size: 32
    // MiB of source data gives 2 + 16/32 = 2.5x.
    if (m.rows == run.rows)
        return kMemoryOverSourceSmall + static_cast<double>(kMemorySlack) / static_cast<double>(m.sourceBytes);
    // Only counts above bigRows, which means the memory run, get the 0.5x limit; an import of
    // exactly bigRows rows has no target.
    if (m.rows > run.bigRows) return kMemoryOverSourceHuge;
    return 0;
}

// Whether every import ran with the right counts and within its memory target.
bool MemoryHolds(const PairRun& run) {
    // A pair with no cases, or one stopped by a set-up failure, never holds.
    bool holds = !run.cases.empty() && run.failure.empty();
    for (const MeasuredCase& m : run.cases) {
        if (!IsImport(m.kind)) continue;
        const double target = MemoryTarget(m, run);
        // Every import, ticked ones included, must have correct counts; the growth limit applies
        // only where a target exists.
        holds = holds && m.problem.empty() && (target == 0 || m.GrowthOverSource() <= target);
    }
    return holds;
}

}  // namespace

void PrintRunHeader(const CopyOptions& options) {
    Line("Copying a table of 13 column kinds through TQdDataImporter (SQLDB engine), each step in a child process.\n"
         "Rows: %lld ticked (Execute(true), each row committed) and per-row floor, in %d alternating rounds; %lld and "
         "%lld unticked (Execute(false), one transaction) and bulk floor.\n"
         "%.0f bytes a row on average as generated. SQLite files and result files: %s\n",
         static_cast<long long>(options.rows), options.rounds, static_cast<long long>(options.rows),
         static_cast<long long>(options.bigRows),
         static_cast<double>(GeneratedBytes(options.rows)) / static_cast<double>(options.rows),
         options.scratch.c_str());
}

void PrintPairTitle(const PairRun& run) {
    Line("\n== %s  (destination: %s)\n", run.title.c_str(), run.destinationSettings.c_str());
}

void PrintSource(const SourceTable& source) {
    static std::set<std::pair<std::string, int64_t>> printed;
    // set::insert reports false for a kind and row count already printed, and nothing is printed
    // again.
    if (!printed.insert({source.kindName, source.rows}).second) return;
    // A negative byte count means no size is known; then only the `how` text is shown.
    const std::string size = source.serverSize.bytes >= 0
                                 ? Mebibytes(source.serverSize.bytes) + " on the server (" + source.serverSize.how + ")"
                                 : "size on the server " + source.serverSize.how;
    Line("source %s.%s: %lld rows filled in %.1f s; source data %s as generated; %s\n", source.target.label.c_str(),
         source.table.c_str(), static_cast<long long>(source.rows), source.fillSeconds,
         Mebibytes(source.generatedBytes).c_str(), size.c_str());
}

void PrintStepHeader() {
    Line("  %-38s %8s %8s %9s %10s %12s %12s %7s  %s\n", "step", "rows", "seconds", "rows/s", "CPU us/row",
         "peak growth", "source data", "growth/", "counts");
    Line("  %-38s %8s %8s %9s %10s %12s %12s %7s\n", "", "", "", "", "(client)", "", "", "source");
}

void PrintCase(const MeasuredCase& m) {
    const bool import = IsImport(m.kind);
    const bool ran = m.result.failure.empty();
    // A failed step prints "-" for its timings. CPU time per row is in microseconds: 2 s of CPU
    // time over 100,000 rows prints 20.0.
    Line("  %-38s %8lld %8s %9s %10s %12s %12s %7s  %s\n", m.label.c_str(), static_cast<long long>(m.rows),
         ran ? Fixed(m.result.seconds, 2).c_str() : "-", ran ? Fixed(m.RowsPerSecond(), 0).c_str() : "-",
         ran ? Fixed(m.result.cpuSeconds * 1e6 / static_cast<double>(m.rows), 1).c_str() : "-",
         import && ran ? Mebibytes(m.PeakGrowth()).c_str() : "-", import ? Mebibytes(m.sourceBytes).c_str() : "-",
         import && ran ? Fixed(m.GrowthOverSource(), 2).c_str() : "-", m.problem.empty() ? "ok" : m.problem.c_str());
}

void PrintPairFailure(const PairRun& run) { Line("  the pair stopped: %s\n", run.failure.c_str()); }

void PrintNote(const std::string& note) { Line("  (%s)\n", note.c_str()); }

void PrintTargets(const PairRun& run) {
    if (run.cases.empty()) return;
    // This is the median of the per-round ratios, not the ratio of the median rates; the pooled
    // ratio follows on the next line for comparison.
    const double ratio = Median(RoundRatios(run));
    Line("  targets:\n");
    Line("    ticked / direct per-row loop        %7.3f   (>= %.2f)  %s   median of the rounds: %s\n", ratio,
         kTickedFloorRatio, YesNo(ratio >= kTickedFloorRatio), Listed(RoundRatios(run)).c_str());
    Line("      (all rounds pooled: ticked %s rows/s, direct %s rows/s, ratio %.3f)\n",
         Fixed(RateOf(run, CaseKind::ImportTicked), 0).c_str(),
         Fixed(RateOf(run, CaseKind::DirectEachCommitted), 0).c_str(),
         Ratio(RateOf(run, CaseKind::ImportTicked), RateOf(run, CaseKind::DirectEachCommitted)));
    const double target = BulkTarget(run.pair.destination);
    for (const int64_t rows : {run.rows, run.bigRows}) {
        const double bulk = RateOf(run, CaseKind::Bulk, rows);
        // Destinations without a bulk path have no Bulk cases, so the rate is 0 and that line is
        // left out.
        if (bulk <= 0) continue;
        const double over = Ratio(RateOf(run, CaseKind::ImportUnticked, rows), bulk);
        Line("    unticked / bulk floor, %8lld rows %7.3f   (>= %.2f)  %s\n", static_cast<long long>(rows), over,
             target, YesNo(over >= target));
    }
    const double refused = RateOf(run, CaseKind::ImportUnticked, run.rows, true);
    // The line also appears when a refusing run exists but its counts came out wrong, so it shows
    // NO instead of disappearing.
    if (refused > 0 ||
        std::any_of(run.cases.begin(), run.cases.end(), [](const MeasuredCase& m) { return m.refusing; })) {
        const double over = Ratio(refused, RateOf(run, CaseKind::ImportUnticked, run.rows));
        Line("    1%% refused / refusal-free unticked  %7.3f   (>= %.2f)  %s\n", over, kRefusedOverClean,
             YesNo(refused > 0 && over >= kRefusedOverClean));
    }
    for (const MeasuredCase& m : run.cases) {
        // Memory lines cover the unticked and clone-and-copy imports; ticked imports with wrong
        // counts are listed separately at the end.
        if (!IsImport(m.kind) || m.kind == CaseKind::ImportTicked) continue;
        const std::string name = m.label + ", " + std::to_string(m.rows);
        if (!m.problem.empty()) {
            Line("    %s: counts wrong  NO\n", name.c_str());
            continue;
        }
        const double limit = MemoryTarget(m, run);
        // Where MemoryTarget gives 0, the line shows "(no target)" in place of a YES or NO.
        Line("    memory: %-38s %7.2fx  %s   %s of %s source data\n", name.c_str(), m.GrowthOverSource(),
             limit > 0 ? ("(<= " + Fixed(limit, 2) + "x)  " + YesNo(m.GrowthOverSource() <= limit)).c_str()
                       : "(no target)",
             Mebibytes(m.PeakGrowth()).c_str(), Mebibytes(m.sourceBytes).c_str());
    }
    for (const MeasuredCase& m : run.cases)
        if (m.kind == CaseKind::ImportTicked && !m.problem.empty()) Line("    %s: counts wrong  NO\n", m.label.c_str());
}

void PrintSummary(const std::vector<PairRun>& runs, double seconds) {
    Line("\n== summary (rows/s)\n  %-20s %8s %8s %6s %4s %9s %9s %6s %4s %9s %6s %4s %4s\n", "pair", "direct", "ticked",
         "ratio", "", "big unt.", "big bulk", "ratio", "", "refused", "ratio", "", "mem");
    for (const PairRun& run : runs) {
        // The summary uses the median round's rates for the floor and the ticked import, while
        // PrintTargets also shows the pooled rates.
        const double floor = Median(RoundRates(run, CaseKind::DirectEachCommitted));
        const double ticked = Median(RoundRates(run, CaseKind::ImportTicked));
        const double ratio = Median(RoundRatios(run));
        const double big = RateOf(run, CaseKind::ImportUnticked, run.bigRows);
        const double bigBulk = RateOf(run, CaseKind::Bulk, run.bigRows);
        const double bulkRatio = Ratio(big, bigBulk);
        const double refused = RateOf(run, CaseKind::ImportUnticked, run.rows, true);
        const double refusedRatio = Ratio(refused, RateOf(run, CaseKind::ImportUnticked, run.rows));
        // Bulk and refused columns print "-" when there was no such run, and then give no verdict;
        // the bulk and refused ratios still print as 0.
        Line("  %-20s %8.0f %8.0f %6.3f %4s %9.0f %9s %6.3f %4s %9s %6.3f %4s %4s\n", run.pair.name.c_str(), floor,
             ticked, ratio, YesNo(ratio >= kTickedFloorRatio), big, bigBulk > 0 ? Fixed(bigBulk, 0).c_str() : "-",
             bulkRatio, bigBulk > 0 ? YesNo(bulkRatio >= BulkTarget(run.pair.destination)) : "-",
             refused > 0 ? Fixed(refused, 0).c_str() : "-", refusedRatio,
             refused > 0 ? YesNo(refusedRatio >= kRefusedOverClean) : "-", YesNo(MemoryHolds(run)));
    }
    Line("\ndirect, ticked = the median round's rows/s; ratio = the median of the rounds' ticked / direct "
         "(target >= %.2f);\n"
         "big unt. / big bulk = the unticked import over the bulk floor at the big row count (target >= %.1f into "
         "PostgreSQL, >= %.1f elsewhere);\n"
         "refused = the unticked import with 1%% of its rows refused, over the refusal-free one (target >= %.1f);\n"
         "mem = every import within its memory target (%.0fx the source data + 16 MiB at the run's row count, "
         "%.1fx at the memory run's).\n"
         "Whole run: %.1f minutes.\n",
         kTickedFloorRatio, kUntickedOverCopy, kUntickedOverBulk, kRefusedOverClean, kMemoryOverSourceSmall,
         kMemoryOverSourceHuge, seconds / 60.0);
}
