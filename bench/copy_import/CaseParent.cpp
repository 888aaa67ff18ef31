/*
 * The parent's side of a step. It runs this program again with the step's arguments and takes the
 * peak RSS and exit code that RunChild reports. It then reads the child's result file into a
 * CaseResult. The file is both the channel for the numbers and the sign that the child got far
 * enough to write.
 */
#include <filesystem>

#include "CaseArguments.h"
#include "CopyCase.h"
#include "ProcessUsage.h"
#include "SettingsFile.h"

bool IsImport(CaseKind kind) {
    // The other two kinds, DirectEachCommitted and Bulk, are the direct floors.
    return kind == CaseKind::ImportTicked || kind == CaseKind::ImportUnticked || kind == CaseKind::CloneAndCopy;
}

CaseResult RunCaseInChild(const CopyCase& step, const std::string& folder) {
    // The function-static counter names the files case-1.result, case-2.result and so on across
    // calls in this process.
    static int counter = 0;
    const std::string name = "case-" + std::to_string(++counter) + ".result";
    const std::string file = (std::filesystem::path(folder) / name).string();
    // Any leftover file is removed first, so a file present after the child ends can only be this
    // child's.
    std::filesystem::remove(file);

    std::vector<std::string> argv = {SelfProgram()};
    for (std::string& arg : CaseArguments(step, file)) argv.push_back(std::move(arg));
    const ChildUsage usage = RunChild(argv);

    CaseResult result;
    result.peakResident = usage.peakResidentBytes;
    // No file means the child ended before writing, for example by a crash; only its exit code is
    // left to report.
    if (!std::filesystem::exists(file)) {
        result.failure = "the child ended (exit " + std::to_string(usage.exitCode) + ") without a result";
        return result;
    }
    const testsupport::SettingsFile values = testsupport::SettingsFile::Read(file);
    std::filesystem::remove(file);
    // Missing keys read as "0"; a value that is not a number makes std::stod or std::stoll throw.
    auto number = [&](const char* key) { return std::stod(values.Get(key).value_or("0")); };
    auto count = [&](const char* key) { return std::stoll(values.Get(key).value_or("0")); };
    result.failure = values.Get("failure").value_or("");
    // A child that wrote no failure but still exited non-zero is counted as failed.
    if (result.failure.empty() && usage.exitCode != 0) result.failure = "exit " + std::to_string(usage.exitCode);
    result.seconds = number("seconds");
    result.cpuSeconds = number("cpu_seconds");
    result.residentBefore = count("resident_before");
    result.importedRows = count("imported_rows");
    result.errorRows = count("error_rows");
    result.firstError = values.Get("first_error").value_or("");
    return result;
}
