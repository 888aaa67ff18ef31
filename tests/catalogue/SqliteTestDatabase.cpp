/*
 * Gives each test a fresh, empty SQLite file in a uniquely named temporary folder and deletes the
 * whole folder in the destructor. Run opens its own connection from Describe, runs the statements
 * in order, commits once and closes. Describe and DescribeSqlite build unconnected descriptions of
 * a path on the chosen engine.
 */
#include "SqliteTestDatabase.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

namespace {

// Unique across tests that run at the same time, in this process or another.
std::filesystem::path NewFolder() {
    std::random_device entropy;
    // Two draws of the device fill the high and low halves of a 64-bit tag, which is written in
    // hex after a fixed prefix.
    const uint64_t tag = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    std::ostringstream name;
    name << "tabulon-sqlite-" << std::hex << tag;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

// folder_ is declared before path_, so it is already set when path_ is built from it.
SqliteTestDatabase::SqliteTestDatabase(const std::string& fileName)
    : folder_(NewFolder()), path_((folder_ / fileName).string()) {
    // SQLite takes an empty file as an empty database; connecting never creates one.
    std::ofstream(path_, std::ios::binary);
}

SqliteTestDatabase::~SqliteTestDatabase() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if the folder cannot be removed.
    std::filesystem::remove_all(folder_, ignored);
}

std::string SqliteTestDatabase::PathOf(const std::string& fileName) const { return (folder_ / fileName).string(); }

void SqliteTestDatabase::Run(const std::vector<std::string>& statements) const {
    const auto info = Describe();
    info->Open();
    // Statements run in the given order on this one connection, and a single Commit covers them
    // all.
    for (const std::string& statement : statements) info->ExecuteDirect(statement);
    info->Commit();
    info->Close();
}

std::unique_ptr<TQdDbConnectionInfo> SqliteTestDatabase::Describe(TQdDatabaseEngineType engine) const {
    return DescribeSqlite(path_, engine);
}

std::unique_ptr<TQdDbConnectionInfo> DescribeSqlite(const std::string& path, TQdDatabaseEngineType engine) {
    // The constructor flag gives the description its driver objects; the engine defaults to
    // deSqlDB.
    auto info = std::make_unique<TQdDbConnectionInfo>(true);
    info->SetDbType(dtSQLite);
    info->SetDatabase(path);
    info->SetDbEngineType(engine);
    return info;
}

}  // namespace testsupport
