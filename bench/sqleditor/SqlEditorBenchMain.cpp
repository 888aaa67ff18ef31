// tabulon_bench_sqleditor [--rows N] [--rounds R] [--kinds sqlite,postgresql] [--openings N]
//                         [--scratch DIR]
//
// The grid: a SELECT of N rows (default 1,000,000) of six mixed columns, from a query
// tab's Execute to the first painted grid, against the same SELECT opened by a TQdQuery
// alone as the worker opens it; each measured in a process of its own, R rounds
// interleaved (default 3). Judged: the median time at most 1.2 times the query's, the
// median memory growth at most 1.3 times the query's. The time through the tab includes
// the worker's 300 ms pause before every statement; the ratio without it is shown too, and
// the ratio of the CPU time the two processes spent, which a busy machine blurs less.
//
// The completion: the median of N openings (default 50) of the popup with 10,000 table
// names and a 10,000-line text, judged against 50 ms.
//
// The servers come from TABULON_TEST_SERVERS (see run.sh), or are started for this run.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchFormat.h"
#include "CompletionOpening.h"
#include "GridChild.h"
#include "GridRows.h"
#include "ProcessUsage.h"
#include "RoundStatistics.h"
#include "SettingsFile.h"

namespace {

constexpr double kAllowedTime = 1.2;
constexpr double kAllowedMemory = 1.3;
constexpr double kAllowedOpeningMs = 50;
constexpr double kWorkerPauseSeconds = 0.3;

struct Options {
    long long rows = 1000000;
    int rounds = 3;
    int openings = 50;
    std::vector<std::string> kinds = {"sqlite", "postgresql"};
    std::string scratch;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << problem << "\nusage: tabulon_bench_sqleditor [--rows N] [--rounds R] [--kinds sqlite,postgresql] "
              << "[--openings N] [--scratch DIR]\n";
    std::exit(2);
}

long long Number(const std::string& value, long long most) {
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    if (*end != '\0' || number <= 0 || number > most) Usage("bad number " + value);
    return number;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--rows") {
            options.rows = Number(value, 100000000);
        } else if (arg == "--rounds") {
            options.rounds = static_cast<int>(Number(value, 100));
        } else if (arg == "--openings") {
            options.openings = static_cast<int>(Number(value, 10000));
        } else if (arg == "--scratch") {
            options.scratch = value;
        } else if (arg == "--kinds") {
            options.kinds.clear();
            std::stringstream list(value);
            for (std::string kind; std::getline(list, kind, ',');) {
                if (kind != "sqlite" && kind != "postgresql") Usage("unknown kind " + kind);
                options.kinds.push_back(kind);
            }
        } else {
            Usage("unknown option " + arg);
        }
    }
    if (options.scratch.empty()) options.scratch = std::filesystem::temp_directory_path().string();
    return options;
}

struct ChildResult {
    double seconds = 0;
    double cpuSeconds = 0;
    int64_t growth = 0;
    long long rows = 0;
};

ChildResult RunChildMeasurement(const std::string& mode, const std::string& kind, const BenchTarget& target,
                                const std::string& scratch) {
    const std::string resultFile = (std::filesystem::path(scratch) / ("sqleditor-bench-" + mode + ".result")).string();
    const ChildUsage usage = RunChild({SelfProgram(), "--child", mode, kind, target.database, resultFile});
    const auto result = testsupport::SettingsFile::Read(resultFile);
    std::filesystem::remove(resultFile);
    if (const auto failure = result.Get("failure")) throw std::runtime_error(mode + ": " + *failure);
    if (usage.exitCode != 0) throw std::runtime_error(mode + " ended with " + std::to_string(usage.exitCode));
    ChildResult child;
    child.seconds = std::stod(result.Get("seconds").value_or("0"));
    child.cpuSeconds = std::stod(result.Get("cpu_seconds").value_or("0"));
    child.growth = std::stoll(result.Get("resident_after").value_or("0")) -
                   std::stoll(result.Get("resident_before").value_or("0"));
    child.rows = std::stoll(result.Get("rows").value_or("0"));
    return child;
}

bool RunGrid(const std::string& kind, const Options& options) {
    const BenchTarget target = MakeTarget(kind, options.scratch, "sqleditor_grid");
    CreateGridRows(target, options.rows);
    std::vector<double> query, tab, memoryRatios, timeRatios, timeRatiosWithoutPause, cpuRatios;
    std::vector<double> queryGrowth, tabGrowth;
    for (int round = 0; round < options.rounds; ++round) {
        // the order alternates, so that neither side always meets a warmer server
        ChildResult a, b;
        if (round % 2 == 0) {
            a = RunChildMeasurement("query", kind, target, options.scratch);
            b = RunChildMeasurement("tab", kind, target, options.scratch);
        } else {
            b = RunChildMeasurement("tab", kind, target, options.scratch);
            a = RunChildMeasurement("query", kind, target, options.scratch);
        }
        if (a.rows != options.rows || b.rows != options.rows)
            throw std::runtime_error("rows seen: query " + std::to_string(a.rows) + ", tab " + std::to_string(b.rows));
        query.push_back(a.seconds);
        tab.push_back(b.seconds);
        queryGrowth.push_back(static_cast<double>(a.growth));
        tabGrowth.push_back(static_cast<double>(b.growth));
        timeRatios.push_back(b.seconds / a.seconds);
        timeRatiosWithoutPause.push_back((b.seconds - kWorkerPauseSeconds) / a.seconds);
        cpuRatios.push_back(b.cpuSeconds / a.cpuSeconds);
        memoryRatios.push_back(static_cast<double>(b.growth) / static_cast<double>(a.growth));
    }
    const double timeRatio = Median(timeRatios);
    const double memoryRatio = Median(memoryRatios);
    std::printf("%-11s %9s %9s %9s %7s %7s %-4s | %7s | %10s %10s %7s %-4s\n", target.label.c_str(),
                Fixed(Median(query), 3).c_str(), Fixed(Median(tab), 3).c_str(),
                Fixed(Median(tab) - kWorkerPauseSeconds, 3).c_str(), Fixed(timeRatio, 3).c_str(),
                Fixed(Median(timeRatiosWithoutPause), 3).c_str(), timeRatio <= kAllowedTime ? "yes" : "NO",
                Fixed(Median(cpuRatios), 3).c_str(), Mebibytes(static_cast<int64_t>(Median(queryGrowth))).c_str(),
                Mebibytes(static_cast<int64_t>(Median(tabGrowth))).c_str(), Fixed(memoryRatio, 3).c_str(),
                memoryRatio <= kAllowedMemory ? "yes" : "NO");
    std::fflush(stdout);
    return timeRatio <= kAllowedTime && memoryRatio <= kAllowedMemory;
}

bool RunCompletion(const Options& options) {
    int argc = 1;
    char name[] = "tabulon_bench_sqleditor";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const CompletionTimes times = MeasureCompletionOpenings(options.openings);
    std::printf("\nCompletion opening, 10,000 tables and a 10,000-line text; median of %d openings\n",
                options.openings);
    std::printf("  nothing typed:        %8s ms  (%d items)  <= 50 ms: %s\n", Fixed(times.nothingTypedMs, 2).c_str(),
                times.nothingTypedItems, times.nothingTypedMs <= kAllowedOpeningMs ? "yes" : "NO");
    std::printf("  a beginning typed:    %8s ms  (%d items)  <= 50 ms: %s\n", Fixed(times.beginningTypedMs, 2).c_str(),
                times.beginningTypedItems, times.beginningTypedMs <= kAllowedOpeningMs ? "yes" : "NO");
    return times.nothingTypedMs <= kAllowedOpeningMs && times.beginningTypedMs <= kAllowedOpeningMs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--child")
        return RunGridChild(argv[2], ReachTarget(argv[3], argv[4]), argv[5]);
    const Options options = ParseOptions(argc, argv);
    bool met = true;
    std::printf("Grid: SELECT of %lld rows x 6 mixed columns; median of %d rounds\n", options.rows, options.rounds);
    std::printf("%-11s %9s %9s %9s %7s %7s %-4s | %7s | %10s %10s %7s %-4s\n", "kind", "query s", "tab s", "-pause s",
                "ratio", "-pause", "<=1.2", "CPU", "query RSS+", "tab RSS+", "ratio", "<=1.3");
    for (const std::string& kind : options.kinds) {
        try {
            met = RunGrid(kind, options) && met;
        } catch (const std::exception& error) {
            std::printf("%-11s failed: %s\n", kind.c_str(), error.what());
            met = false;
        }
    }
    met = RunCompletion(options) && met;
    return met ? 0 : 1;
}
