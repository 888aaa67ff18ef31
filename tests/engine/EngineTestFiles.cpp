/*
 * Gives each test its own SQLite file. TempDatabase builds a uniquely named file, applies a schema
 * through its own observer connection, answers scalar queries through that connection, and deletes
 * the file and its journal when destroyed. LiveInserts reads SQLite's sqlite_stmt table to list
 * the prepared INSERT statements still alive on a given connection, along with their run counts.
 */
#include "EngineTestFiles.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "drivers/registry/DriverRegistry.h"

TempDatabase::TempDatabase(const std::string& schema) {
    // The random run number keeps separate test processes apart, and the counter keeps databases
    // within one process apart, so no two TempDatabase objects share a file name.
    static const unsigned run = std::random_device{}();
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("tabulon-engine-" + std::to_string(run) + "-" + std::to_string(++counter) + ".db"))
                .string();
    std::ofstream(path_).close();
    observer_ = drivers::CreateConnection(drivers::ServerKind::SQLite);
    drivers::ConnectParams params;
    params.database = path_;
    observer_->Open(params);
    observer_->Execute(schema);
}

TempDatabase::~TempDatabase() {
    // The observer connection is dropped before the file is removed. Removal errors are swallowed,
    // so a file that is already gone does not make the destructor fail.
    observer_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    std::filesystem::remove(path_ + "-journal", ignored);
}

TVariant TempDatabase::Scalar(const std::string& sql) {
    auto result = observer_->Execute(sql);
    std::vector<TVariant> row;
    // An empty result throws rather than returning a default value. Only column 0 of the first row
    // is returned.
    if (!result->Next(row)) throw std::runtime_error("no row from: " + sql);
    return row.at(0);
}

std::vector<LiveStatement> LiveInserts(drivers::Connection& connection) {
    auto result = connection.Execute("SELECT sql, run FROM sqlite_stmt WHERE sql LIKE 'INSERT%'");
    std::vector<LiveStatement> statements;
    std::vector<TVariant> row;
    while (result->Next(row)) statements.push_back({row.at(0).ToString(), row.at(1).ToInteger()});
    return statements;
}
