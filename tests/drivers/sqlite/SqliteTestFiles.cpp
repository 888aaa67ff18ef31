/*
 * TempDatabase makes an empty, uniquely named file in the temp folder, Connect opens a SQLite
 * connection on it, and the destructor removes the file along with its journal, WAL and
 * shared-memory companions. ScalarOf runs a query and returns the first value of its first row.
 */
#include "SqliteTestFiles.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

TempDatabase::TempDatabase() {
    // run is drawn once per process and counter rises once per object, so names never repeat
    // within a process.
    static const unsigned run = std::random_device{}();
    static std::atomic<int> counter{0};
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tabulon-sqlite-" + std::to_string(run) + "-" + std::to_string(++counter) + ".db");
    // Creates the empty file at once, so Path names an existing file.
    std::ofstream(path).close();
    path_ = path.string();
}

TempDatabase::~TempDatabase() {
    // The error_code overload keeps the destructor from throwing when a companion file does not
    // exist.
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ignored);
}

std::unique_ptr<drivers::Connection> TempDatabase::Connect() const {
    auto connection = drivers::sqlite::CreateConnection();
    drivers::ConnectParams params;
    params.database = path_;
    connection->Open(params);
    return connection;
}

TVariant ScalarOf(drivers::Connection& connection, const std::string& sql) {
    auto result = connection.Execute(sql);
    std::vector<TVariant> row;
    // Throws when the query yields no row or a row with no columns.
    if (!result->Next(row) || row.empty()) throw std::runtime_error("no row from: " + sql);
    return row[0];
}
