// tabulon_bench_query_insert [--rows N] [--rounds R] [--kinds a,b,...] [--engines sqldb,zeos]
//                            [--scratch DIR]
//
// Inserts N mixed-type rows (default 100000), one commit per row, through TQdQuery and
// through a loop written directly on the same client library, and prints the rows per
// second of both, their ratio and whether the query layer costs at most 15% more time.
// With R rounds each loop runs R times, interleaved, the direct loop first in odd rounds
// and last in even ones. The ratio judged is the median of the rounds' own ratios; each
// loop's best round is printed beside it. The SQLite and embedded Firebird files go to
// DIR: a tmpfs folder takes the disk out of the numbers, both its flushes and the stalls
// while it writes back what the servers of the kinds before wrote.
// The servers come from TABULON_TEST_SERVERS (see run.sh), or are started for this run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchCases.h"
#include "BenchFormat.h"
#include "DirectLoops.h"
#include "ProcessUsage.h"
#include "QueryLoop.h"
#include "RoundStatistics.h"

namespace {

constexpr double kAllowedCost = 0.15;

struct Options {
    int64_t rows = 100000;
    std::vector<std::string> kinds = BenchKindNames();
    std::vector<TQdDatabaseEngineType> engines = {deSqlDB, deZeos};
    int rounds = 1;
    std::string scratch;  // where the database files go; empty: the system's temporary folder
};

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

const char* EngineName(TQdDatabaseEngineType engine) { return engine == deZeos ? "Zeos" : "SQLDB"; }

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << problem << "\nusage: tabulon_bench_query_insert [--rows N] [--rounds R] [--kinds "
              << "postgresql,mariadb,sqlite,firebird,firebird-embedded] [--engines sqldb,zeos] "
              << "[--scratch DIR]\n";
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") Usage("");
        if (i + 1 >= argc) Usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--rows") {
            char* end = nullptr;
            options.rows = std::strtoll(value.c_str(), &end, 10);
            if (*end != '\0' || options.rows <= 0 || options.rows > 2000000000) Usage("bad row count " + value);
        } else if (arg == "--rounds") {
            char* end = nullptr;
            const long rounds = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || rounds <= 0 || rounds > 100) Usage("bad round count " + value);
            options.rounds = static_cast<int>(rounds);
        } else if (arg == "--scratch") {
            options.scratch = value;
        } else if (arg == "--kinds") {
            options.kinds = SplitList(value);
            for (const std::string& kind : options.kinds) {
                bool known = false;
                for (const std::string& name : BenchKindNames()) known = known || name == kind;
                if (!known) Usage("unknown kind " + kind);
            }
        } else if (arg == "--engines") {
            options.engines.clear();
            for (const std::string& engine : SplitList(value)) {
                if (engine == "sqldb")
                    options.engines.push_back(deSqlDB);
                else if (engine == "zeos")
                    options.engines.push_back(deZeos);
                else
                    Usage("unknown engine " + engine);
            }
        } else {
            Usage("unknown option " + arg);
        }
    }
    return options;
}

// Every loop must leave exactly its rows committed; a faster loop that lost rows is no result.
void ExpectRows(const BenchTarget& target, const std::string& table, int64_t rows) {
    const int64_t committed = CountRows(target, table);
    if (committed != rows)
        throw std::runtime_error(table + " holds " + std::to_string(committed) + " committed rows, not " +
                                 std::to_string(rows));
}

void PrintHeader(const Options& options) {
    std::printf("Inserting %lld mixed-type rows, one commit per row; %d round%s\n\n",
                static_cast<long long>(options.rows), options.rounds, options.rounds == 1 ? "" : "s");
    std::printf("%-17s %-6s %13s %13s %6s %6s %7s %-5s %10s %6s | %13s %6s | %8s %8s %8s\n", "kind", "engine",
                "query rows/s", "direct rows/s", "best", "ratio", "cost", "<=15%", "RSS growth", "B/row",
                "txn/row rows/s", "vs txn", "CPU us/row: query", "direct", "txn/row");
    std::fflush(stdout);
}

// The rounds of one loop: each round's rate, and the best of them: the highest rate, the
// lowest client CPU per row.
struct LoopBest {
    double rowsPerSecond = 0;
    double cpuPerRow = 0;
    std::vector<double> roundRates;
    void Add(const LoopTiming& timing, int64_t rows) {
        const double rate = static_cast<double>(rows) / timing.seconds;
        const double cpu = timing.cpuSeconds / static_cast<double>(rows);
        roundRates.push_back(rate);
        if (rate > rowsPerSecond) rowsPerSecond = rate;
        if (cpuPerRow == 0 || cpu < cpuPerRow) cpuPerRow = cpu;
    }
};

// The median of the rounds' own query/direct ratios: the two loops of a round ran within
// seconds of each other, so a busy spell of the machine weighs on both.
double MedianRoundRatio(const LoopBest& query, const LoopBest& direct) {
    std::vector<double> ratios;
    for (size_t r = 0; r < query.roundRates.size() && r < direct.roundRates.size(); ++r)
        ratios.push_back(query.roundRates[r] / direct.roundRates[r]);
    return Median(ratios);
}

struct KindResults {
    LoopBest directAuto;
    std::optional<LoopBest> directTxn;  // none where the client has no auto-commit
    std::vector<LoopBest> query;        // one per engine
    std::vector<int64_t> residentGrowth;
};

std::string TableName(const std::string& loop, int round) { return "bench_" + loop + "_" + std::to_string(round); }

std::string EngineKey(TQdDatabaseEngineType engine) { return engine == deZeos ? "zeos" : "sqldb"; }

LoopTiming RunDirect(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode) {
    const std::string quoted = QuoteIdentifier(target.kind, table);
    switch (target.kind) {
        case dtPostgreSql: return RunDirectPostgreSql(target, quoted, rows, mode);
        case dtMySql: return RunDirectMariaDb(target, quoted, rows, mode);
        case dtSQLite: return RunDirectSqlite(target, quoted, rows, mode);
        default: return RunDirectFirebird(target, quoted, rows);
    }
}

std::string Micros(double seconds) { return Fixed(seconds * 1e6, 1); }

void PrintResult(const BenchTarget& target, const Options& options, const KindResults& results) {
    const LoopBest& direct = results.directAuto;
    const std::optional<LoopBest>& txn = results.directTxn;
    for (size_t e = 0; e < options.engines.size(); ++e) {
        const LoopBest& query = results.query[e];
        const double best = query.rowsPerSecond / direct.rowsPerSecond;
        const double ratio = MedianRoundRatio(query, direct);
        const double cost = 1.0 / ratio - 1.0;  // extra time per row
        const int64_t growth = results.residentGrowth[e];
        std::printf("%-17s %-6s %13s %13s %6s %6s %6s%% %-5s %10s %6s | %14s %6s | %17s %8s %8s\n",
                    target.label.c_str(), EngineName(options.engines[e]), Fixed(query.rowsPerSecond, 0).c_str(),
                    Fixed(direct.rowsPerSecond, 0).c_str(), Fixed(best, 3).c_str(), Fixed(ratio, 3).c_str(),
                    Fixed(cost * 100.0, 1).c_str(), cost <= kAllowedCost ? "yes" : "NO", Mebibytes(growth).c_str(),
                    Fixed(static_cast<double>(growth) / static_cast<double>(options.rows), 0).c_str(),
                    txn ? Fixed(txn->rowsPerSecond, 0).c_str() : "-",
                    txn ? Fixed(query.rowsPerSecond / txn->rowsPerSecond, 3).c_str() : "-",
                    Micros(query.cpuPerRow).c_str(), Micros(direct.cpuPerRow).c_str(),
                    txn ? Micros(txn->cpuPerRow).c_str() : "-");
    }
    std::fflush(stdout);
}

// Runs every loop of one kind, the rounds interleaved so that a busy moment of the
// machine or a warming server falls on all loops alike. False when something failed
// (reported on stdout).
bool RunKind(const std::string& name, const Options& options) {
    std::string stage = "setting up";
    try {
        const BenchTarget target = MakeTarget(name, options.scratch);
        const bool hasAutoCommit = target.kind != dtFirebirdd;
        for (int round = 1; round <= options.rounds; ++round) {
            CreateBenchTable(target, TableName("direct_auto", round));
            if (hasAutoCommit) CreateBenchTable(target, TableName("direct_txn", round));
            for (TQdDatabaseEngineType engine : options.engines)
                CreateBenchTable(target, TableName("query_" + EngineKey(engine), round));
        }

        KindResults results;
        if (hasAutoCommit) results.directTxn.emplace();
        results.query.resize(options.engines.size());
        results.residentGrowth.assign(options.engines.size(), 0);
        for (int round = 1; round <= options.rounds; ++round) {
            const auto runDirectLoops = [&] {
                stage = "direct loop, round " + std::to_string(round);
                std::string table = TableName("direct_auto", round);
                results.directAuto.Add(RunDirect(target, table, options.rows, DirectCommit::AutoCommit), options.rows);
                ExpectRows(target, table, options.rows);
                if (!hasAutoCommit) return;
                table = TableName("direct_txn", round);
                results.directTxn->Add(RunDirect(target, table, options.rows, DirectCommit::TransactionPerRow),
                                       options.rows);
                ExpectRows(target, table, options.rows);
            };
            if (round % 2 == 1) runDirectLoops();
            for (size_t e = 0; e < options.engines.size(); ++e) {
                stage =
                    std::string("query loop on ") + EngineName(options.engines[e]) + ", round " + std::to_string(round);
                const std::string table = TableName("query_" + EngineKey(options.engines[e]), round);
                const QueryLoopResult query = RunQueryLoop(target, options.engines[e], table, options.rows);
                if (query.heldRecords != options.rows)
                    throw std::runtime_error("the query holds " + std::to_string(query.heldRecords) + " records");
                ExpectRows(target, table, options.rows);
                results.query[e].Add(query.timing, options.rows);
                results.residentGrowth[e] = std::max(results.residentGrowth[e], query.residentGrowth);
            }
            if (round % 2 == 0) runDirectLoops();
        }
        PrintResult(target, options, results);
        return true;
    } catch (const std::exception& e) {
        std::printf("%-17s failed in the %s: %s\n", name.c_str(), stage.c_str(), e.what());
        std::fflush(stdout);
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    // A folder of this run's own, inside the one given, so that removing it afterwards
    // never touches anything else.
    const std::filesystem::path parent =
        options.scratch.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(options.scratch);
    const std::filesystem::path scratch = parent / ("tabulon-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(scratch);
    options.scratch = scratch.string();

    PrintHeader(options);
    bool allRan = true;
    for (const std::string& kind : options.kinds) allRan = RunKind(kind, options) && allRan;

    std::printf("\nratio = the median of the rounds' query rows/s / direct rows/s (auto-commit; Firebird: one\n"
                "        transaction per row); best = the same of each loop's best round\n"
                "cost  = extra time per row of the query layer; the target is at most %.0f%%\n"
                "txn/row = the direct loop with BEGIN/INSERT/COMMIT per row, as the query layer sends it\n"
                "CPU us/row = client CPU time per row (this process) of the query and both direct loops\n"
                "RSS growth = what the process grew by while the query held its posted records\n"
                "peak RSS of the run: %s\n",
                kAllowedCost * 100.0, Mebibytes(PeakResidentBytes()).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return allRan ? 0 : 1;
}
