/*
 * Describes SQLite to the shared DriverContract and ConnectionContract suites: how to create a
 * connection and a fresh database, which opens must be refused with which message and code, and
 * the message and code each failure carries. Database files come from one static deque and live
 * until the program ends, so no contract test can close a file under an open connection. The
 * row-5000 query makes the error surface partway through fetching.
 */
#include <deque>
#include <filesystem>
#include <fstream>

#include "../contract/DriverContract.h"
#include "SqliteTestFiles.h"

namespace drivercontract {
namespace {

// The files stay until the program ends: a connection must not outlive its file.
const TempDatabase& NewFile() {
    // emplace_back on a deque never moves existing elements, so every reference handed out stays
    // valid.
    static std::deque<TempDatabase> files;
    return files.emplace_back();
}

drivers::ConnectParams ParamsFor(const std::string& path) {
    drivers::ConnectParams params;
    params.database = path;
    return params;
}

// Four refusals: a missing folder and a missing file (code 14), a text file (code 26), and an
// empty name, which fails in the driver with no SQLite code.
std::vector<RefusedOpen> RefusedOpens() {
    const std::string inMissingFolder =
        (std::filesystem::temp_directory_path() / "tabulon-no-such-dir" / "missing.db").string();
    const std::string missing = NewFile().Path() + ".absent";
    const std::string notADatabase = NewFile().Path();
    // Writing text into the empty file stops SQLite from taking it as an empty database.
    std::ofstream(notADatabase) << "just some text, long enough to be read as a database header............";
    return {
        {"a file in a missing folder",
         ParamsFor(inMissingFolder),
         {inMissingFolder, "unable to open database file"},
         "14"},
        {"a missing file", ParamsFor(missing), {missing, "unable to open database file"}, "14"},
        {"a file that is not a database", ParamsFor(notADatabase), {notADatabase, "not a database"}, "26"},
        {"no file name", ParamsFor(""), {"No SQLite database file is given"}, ""},
    };
}

// A recursive CTE that yields 1 up to count; count 3 gives rows 1, 2, 3.
std::string IntegersUpTo(int count) {
    return "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < " + std::to_string(count) +
           ") SELECT g FROM s";
}

const Kind kSqlite{
    .name = "Sqlite",
    .create = [] { return drivers::sqlite::CreateConnection(); },
    .newDatabase = [] { return ParamsFor(NewFile().Path()); },
    .refusedOpens = RefusedOpens,
    .integersUpTo = IntegersUpTo,
    // json() refuses what is no JSON, at the row that asks
    .failsAtRow5000 = "SELECT g, CASE WHEN g = 5000 THEN json('not json') END FROM (" + IntegersUpTo(10000) + ")",
    .failureAtRow5000 = {"malformed JSON", "1"},
    .syntaxError = {"syntax error", "1"},
    .missingTable = {"no such table: no_such_table", "1"},
    .duplicateKey = {"UNIQUE constraint failed: t.k", "1555"},
    .missingSavepoint = {"no such savepoint: row", "1"},
};

}  // namespace

// Both suites run against kSqlite, and KindName names the instances.
INSTANTIATE_TEST_SUITE_P(Sqlite, DriverContract, ::testing::Values(kSqlite), KindName);
INSTANTIATE_TEST_SUITE_P(Sqlite, ConnectionContract, ::testing::Values(kSqlite), KindName);

}  // namespace drivercontract
