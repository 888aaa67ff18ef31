/*
 * Runs one benchmark step inside the child process. RunCaseMain reads the step from the command
 * line and reaches the destination. It then either times a direct load or runs an import, and
 * writes what it measured as key/value settings into the result file the parent named. Any
 * std::exception along the way becomes a "failure" entry rather than ending the process, so the
 * parent still finds a file to read.
 */
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "BenchTargets.h"
#include "CaseArguments.h"
#include "CopyCase.h"
#include "DirectClient.h"
#include "ImportCopy.h"
#include "SettingsFile.h"

namespace {

std::string Text(double value) {
    char text[32];
    // "%.9g" keeps nine significant digits, so the parent's std::stod reads back nearly the timed
    // value: 12.3456789012 is written as "12.3456789".
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void RecordTiming(testsupport::SettingsFile& result, const LoopTiming& timing) {
    result.Set("seconds", Text(timing.seconds));
    result.Set("cpu_seconds", Text(timing.cpuSeconds));
}

void RunDirect(const CopyCase& step, const BenchTarget& destination, testsupport::SettingsFile& result) {
    const std::unique_ptr<DirectClient> client = ConnectDirect(destination);
    // The stopwatch starts only after the connection is made, so connecting is not part of the
    // measured time.
    const Stopwatch stopwatch;
    if (step.kind == CaseKind::Bulk)
        client->BulkLoad(step.destinationTable, step.rows);
    else
        client->InsertEachCommitted(step.destinationTable, step.rows);
    RecordTiming(result, stopwatch.Elapsed());
}

void RunImport(const CopyCase& step, const BenchTarget& destination, testsupport::SettingsFile& result) {
    const BenchTarget source = ReachTarget(step.sourceKind, step.sourceDatabase);
    // Only CloneAndCopy goes without a destination table name; the ticked flag is true for
    // ImportTicked alone, so ImportUnticked passes false.
    const ImportOutcome outcome = step.kind == CaseKind::CloneAndCopy
                                      ? CloneAndCopy(source, step.sourceTable, destination)
                                      : ImportCopy(source, step.sourceTable, destination, step.destinationTable,
                                                   step.kind == CaseKind::ImportTicked);
    // Import timing comes from the importer's own outcome, not from a stopwatch here; these keys
    // are the ones RunCaseInChild reads back.
    RecordTiming(result, outcome.timing);
    result.Set("resident_before", std::to_string(outcome.residentBefore));
    result.Set("imported_rows", std::to_string(outcome.importedRows));
    result.Set("error_rows", std::to_string(outcome.errorRows));
    result.Set("first_error", outcome.firstError);
}

}  // namespace

int RunCaseMain(int argc, char** argv) {
    std::string resultFile;
    testsupport::SettingsFile result;
    try {
        const CopyCase step = ParseCaseArguments(argc, argv, resultFile);
        const BenchTarget destination = ReachTarget(step.destinationKind, step.destinationDatabase);
        if (IsImport(step.kind))
            RunImport(step, destination, result);
        else
            RunDirect(step, destination, result);
    } catch (const std::exception& error) {
        result.Set("failure", error.what());
    }
    // resultFile stays empty when parsing threw before naming it; with nowhere to write, the
    // failure text goes to stderr and the exit code is 2.
    if (resultFile.empty()) {
        std::cerr << "case: " << result.Get("failure").value_or("no result file named") << "\n";
        return 2;
    }
    result.Write(resultFile);
    // Exit 1 when a failure was recorded, 0 otherwise.
    return result.Get("failure") ? 1 : 0;
}
