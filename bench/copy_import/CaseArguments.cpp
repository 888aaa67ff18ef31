/*
 * Turns a CopyCase into the command-line arguments of a "case" run and parses them back.
 * CaseArguments writes "case" followed by key=value pairs. ParseCaseArguments reads the pairs from
 * argv[2] onward, skipping argv[0] and the word at argv[1]. Both functions rely on kKinds for the
 * step names, so any key added to one must be added to the other.
 */
#include "CaseArguments.h"

#include <map>
#include <stdexcept>

namespace {

// This single table maps step names in both directions: KindKey searches it by value, and parsing
// looks names up by key.
const std::map<std::string, CaseKind> kKinds = {{"direct-each-committed", CaseKind::DirectEachCommitted},
                                                {"bulk", CaseKind::Bulk},
                                                {"import-ticked", CaseKind::ImportTicked},
                                                {"import-unticked", CaseKind::ImportUnticked},
                                                {"clone-and-copy", CaseKind::CloneAndCopy}};

std::string KindKey(CaseKind kind) {
    for (const auto& [key, value] : kKinds)
        if (value == kind) return key;
    // A kind missing from the table gives an empty name, which parsing then rejects as an unknown
    // step.
    return {};
}

}  // namespace

std::vector<std::string> CaseArguments(const CopyCase& step, const std::string& resultFile) {
    return {"case",
            "step=" + KindKey(step.kind),
            "rows=" + std::to_string(step.rows),
            "destination-kind=" + step.destinationKind,
            "destination-database=" + step.destinationDatabase,
            "destination-table=" + step.destinationTable,
            "source-kind=" + step.sourceKind,
            "source-database=" + step.sourceDatabase,
            "source-table=" + step.sourceTable,
            "result=" + resultFile};
}

CopyCase ParseCaseArguments(int argc, char** argv, std::string& resultFile) {
    std::map<std::string, std::string> values;
    // A repeated key overwrites the earlier one. Only the first '=' splits, so a value may itself
    // contain '='.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        if (equals == std::string::npos) throw std::runtime_error("case argument without '=': " + arg);
        values[arg.substr(0, equals)] = arg.substr(equals + 1);
    }
    // take throws for any missing key, so all nine keys are required.
    auto take = [&](const char* key) {
        const auto found = values.find(key);
        if (found == values.end()) throw std::runtime_error(std::string("case argument missing: ") + key);
        return found->second;
    };
    const auto kind = kKinds.find(take("step"));
    if (kind == kKinds.end()) throw std::runtime_error("unknown case step " + take("step"));
    CopyCase step;
    step.kind = kind->second;
    // stoll throws on "rows=abc", while "rows=12x" reads as 12.
    step.rows = std::stoll(take("rows"));
    step.destinationKind = take("destination-kind");
    step.destinationDatabase = take("destination-database");
    step.destinationTable = take("destination-table");
    step.sourceKind = take("source-kind");
    step.sourceDatabase = take("source-database");
    step.sourceTable = take("source-table");
    resultFile = take("result");
    return step;
}
