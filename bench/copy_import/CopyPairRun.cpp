#include "CopyPairRun.h"

#include <filesystem>
#include <stdexcept>

#include "BenchSql.h"
#include "CopyColumns.h"
#include "CopyReport.h"
#include "DirectClient.h"
#include "ProcessUsage.h"
#include "ServerFacts.h"
#include "TestServers.h"

namespace {

std::string LabelOf(CaseKind kind, TQdDatabaseType destination) {
    switch (kind) {
        case CaseKind::DirectEachCommitted: return "direct per-row INSERT";
        case CaseKind::Bulk: return "direct " + BulkPathName(destination);
        case CaseKind::ImportTicked: return "import ticked";
        case CaseKind::ImportUnticked: return "import unticked";
        case CaseKind::CloneAndCopy: return "clone and copy (unticked)";
    }
    return {};
}

// Where one step writes: a table of its own in the pair's database on a server, or a
// new SQLite file of its own.
class Destination {
public:
    Destination(const CopyPair& pair, const std::string& scratch) : pair_(pair), scratch_(scratch) {
        if (pair.destination != "sqlite") database_ = MakeTarget(pair.destination, scratch, "copy_target");
    }
    BenchTarget ForStep(int step) const {
        return pair_.destination == "sqlite" ? MakeTarget("sqlite", scratch_, "copy_target_" + std::to_string(step))
                                             : database_;
    }
    const BenchTarget& Any() {
        if (pair_.destination == "sqlite" && database_.database.empty())
            database_ = MakeTarget("sqlite", scratch_, "copy_target_settings");
        return database_;
    }
    void Clear(const BenchTarget& target, const std::string& table) const {
        if (target.kind == dtSQLite)
            std::filesystem::remove(target.database);
        else
            RunStatements(target, {"DROP TABLE " + QuoteIdentifier(target.kind, table)});
    }

private:
    CopyPair pair_;
    std::string scratch_;
    BenchTarget database_;
};

// A CHECK that refuses the rows whose id ends in 57: 1% of them, spread evenly.
const char kRefusingCheck[] = " ADD CONSTRAINT refuse_one_in_100 CHECK (id % 100 <> 57)";

std::string CheckRefusedCounts(const MeasuredCase& measured, int64_t arrived, int64_t sourceRows) {
    const CaseResult& result = measured.result;
    const int64_t refused = RefusedRows(sourceRows);
    if (arrived == sourceRows - refused && result.importedRows == arrived && result.errorRows == refused) return {};
    return "destination " + std::to_string(arrived) + " rows, source " + std::to_string(sourceRows) + " with " +
           std::to_string(refused) + " to refuse, importer listed " + std::to_string(result.importedRows) +
           " imported and " + std::to_string(result.errorRows) + " failed";
}

std::string CheckCounts(const MeasuredCase& measured, const BenchTarget& destination, const std::string& table,
                        const SourceTable* source) {
    if (!measured.result.failure.empty()) return "FAILED: " + measured.result.failure;
    const int64_t arrived = CountRows(destination, table);
    if (!source)
        return arrived == measured.rows ? std::string() : "the destination holds " + std::to_string(arrived) + " rows";
    const int64_t sourceRows = CountRows(source->target, source->table);
    if (measured.refusing) return CheckRefusedCounts(measured, arrived, sourceRows);
    const CaseResult& result = measured.result;
    if (arrived == sourceRows && result.importedRows == sourceRows && result.errorRows == 0) return {};
    std::string problem = "destination " + std::to_string(arrived) + " rows, source " + std::to_string(sourceRows) +
                          ", importer listed " + std::to_string(result.importedRows) + " imported and " +
                          std::to_string(result.errorRows) + " failed";
    if (!result.firstError.empty()) problem += "; first: " + result.firstError;
    return problem;
}

struct Step {
    CaseKind kind;
    int64_t rows;
    int round;
    bool refusing = false;
};

// Round r (from 1) of `rounds` gets its share of `rows`; the shares add up to `rows`.
int64_t RoundRows(int64_t rows, int rounds, int round) { return rows * round / rounds - rows * (round - 1) / rounds; }

// The per-row rounds come first, while the servers have no writing of their own left
// to do; the big one-transaction steps leave them flushing for minutes. The rounds
// alternate which of the two goes first, so that a drift of the disk's speed favours
// neither.
std::vector<Step> StepsOf(const CopyOptions& options, const CopyPair& pair, bool hasBulk) {
    std::vector<Step> steps;
    for (int round = 1; round <= options.rounds; ++round) {
        const int64_t rows = RoundRows(options.rows, options.rounds, round);
        const Step floor{CaseKind::DirectEachCommitted, rows, round};
        const Step ticked{CaseKind::ImportTicked, rows, round};
        steps.push_back(round % 2 ? floor : ticked);
        steps.push_back(round % 2 ? ticked : floor);
    }
    for (const int64_t rows : {options.rows, options.bigRows}) {
        if (hasBulk) steps.push_back({CaseKind::Bulk, rows, 0});
        steps.push_back({CaseKind::ImportUnticked, rows, 0});
    }
    if (pair.destination == "postgresql" || pair.destination == "mariadb")
        steps.push_back({CaseKind::ImportUnticked, options.rows, 0, true});
    if (pair.source == "sqlite" && pair.destination == "postgresql" && options.memoryRows > 0)
        steps.push_back({CaseKind::ImportUnticked, options.memoryRows, 0});
    return steps;
}

// PostgreSQL writes what an earlier pair or the source filling left in its buffers at
// its own pace, minutes later; a checkpoint has it done before the per-row rounds.
void SettleServers() {
    try {
        RunStatements(ReachTarget("postgresql", testsupport::PostgreSql().database), {"CHECKPOINT"});
    } catch (const std::exception& error) {
        PrintNote(std::string("no PostgreSQL checkpoint before the rounds: ") + error.what());
    }
    FlushFileSystems();
}

MeasuredCase RunStep(const Step& planned, const CopyPair& pair, Destination& destinations, SourceTables& sources,
                     const std::string& scratch) {
    const CaseKind kind = planned.kind;
    const int64_t rows = planned.rows;
    static int counter = 0;
    const int step = ++counter;
    const BenchTarget destination = destinations.ForStep(step);
    const std::string table = "copy_target_" + std::to_string(step);
    RunStatements(destination, {CreateCopyTableSql(destination.kind, table)});
    if (planned.refusing)
        RunStatements(destination, {"ALTER TABLE " + QuoteIdentifier(destination.kind, table) + kRefusingCheck});

    CopyCase copyCase;
    copyCase.kind = kind;
    copyCase.rows = rows;
    copyCase.destinationKind = pair.destination;
    copyCase.destinationDatabase = destination.database;
    copyCase.destinationTable = table;
    const SourceTable* source = nullptr;
    if (IsImport(kind)) {
        source = &sources.Get(pair.source, rows);
        copyCase.sourceKind = pair.source;
        copyCase.sourceDatabase = source->target.database;
        copyCase.sourceTable = source->table;
    }

    MeasuredCase measured;
    measured.kind = kind;
    measured.rows = rows;
    measured.round = planned.round;
    measured.refusing = planned.refusing;
    measured.label = LabelOf(kind, destination.kind);
    if (planned.refusing) measured.label += ", 1% refused";
    if (planned.round > 0) measured.label.append(", round ").append(std::to_string(planned.round));
    measured.sourceBytes = source ? source->generatedBytes : 0;
    // Each step starts on a settled disk: the one-transaction steps leave much unwritten.
    FlushFileSystems();
    measured.result = RunCaseInChild(copyCase, scratch);
    measured.problem = CheckCounts(measured, destination, table, source);
    destinations.Clear(destination, table);
    return measured;
}

}  // namespace

int64_t RefusedRows(int64_t rows) { return rows >= 57 ? (rows - 57) / 100 + 1 : 0; }

PairRun RunPair(const CopyPair& pair, const CopyOptions& options, SourceTables& sources) {
    PairRun run;
    run.pair = pair;
    run.rows = options.rows;
    run.bigRows = options.bigRows;
    try {
        Destination destinations(pair, options.scratch);
        const BenchTarget& any = destinations.Any();
        run.title = ReachTarget(pair.source, "").label + " -> " + any.label;
        run.destinationSettings = DurabilitySettings(any);
        PrintPairTitle(run);
        const std::vector<Step> steps = StepsOf(options, pair, !BulkPathName(any.kind).empty());
        // Every source is filled before the first step, so that no filling falls between
        // a floor and the import it is compared with.
        for (const Step& step : steps)
            if (IsImport(step.kind)) PrintSource(sources.Get(pair.source, step.rows));
        SettleServers();
        PrintStepHeader();
        for (const Step& step : steps) {
            run.cases.push_back(RunStep(step, pair, destinations, sources, options.scratch));
            PrintCase(run.cases.back());
        }
    } catch (const std::exception& error) {
        run.failure = error.what();
        PrintPairFailure(run);
    }
    PrintTargets(run);
    return run;
}
