#pragma once
#include <cstdint>
#include <string>

// One measured step of the benchmark, run in a child process of its own so that its
// peak memory is its own.
enum class CaseKind {
    DirectEachCommitted,  // the floor: a direct prepared INSERT per row, each committed
    Bulk,                 // the floor: the server's own bulk path
    ImportTicked,         // TQdDataImporter::Execute(true)
    ImportUnticked,       // TQdDataImporter::Execute(false)
    // The source table described, cloned into the empty destination database and copied
    // by Execute(false): what pgloader does, the way the main window does it.
    CloneAndCopy,
};

struct CopyCase {
    CaseKind kind = CaseKind::DirectEachCommitted;
    int64_t rows = 0;
    // Databases by kind name ("postgresql", ...) and database name or file path, as
    // ReachTarget takes them; tables by plain name.
    std::string destinationKind;
    std::string destinationDatabase;
    std::string destinationTable;
    std::string sourceKind;  // the import cases only
    std::string sourceDatabase;
    std::string sourceTable;
};

struct CaseResult {
    std::string failure;  // empty when the step ran to its end
    double seconds = 0;
    double cpuSeconds = 0;       // the child's own CPU time in the step
    int64_t residentBefore = 0;  // import cases: RSS before the importer opened the source
    int64_t peakResident = 0;    // the child's peak RSS over its whole life
    int64_t importedRows = 0;
    int64_t errorRows = 0;
    std::string firstError;
};

bool IsImport(CaseKind kind);

// Runs `step` in a child process (this program again, with the arguments
// RunCaseMain reads) and collects its result through a file in `folder`.
CaseResult RunCaseInChild(const CopyCase& step, const std::string& folder);

// The child's side: argv[1] is "case". Returns the exit code.
int RunCaseMain(int argc, char** argv);
