#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"

namespace testsupport {

// A fresh SQLite database file in a folder of its own, which is removed with the object.
// For any test that needs a real SQLite catalogue or rows to read.
class SqliteTestDatabase {
public:
    // `fileName` is the database file's name inside the folder; it starts out empty.
    explicit SqliteTestDatabase(const std::string& fileName = "test.db");
    ~SqliteTestDatabase();
    SqliteTestDatabase(const SqliteTestDatabase&) = delete;
    SqliteTestDatabase& operator=(const SqliteTestDatabase&) = delete;

    const std::string& Path() const { return path_; }
    // Another path in the same folder, for files a test makes or expects to stay absent.
    std::string PathOf(const std::string& fileName) const;

    // Runs each statement on a connection of its own and commits them all.
    void Run(const std::vector<std::string>& statements) const;

    // A description of this database with driver objects, on `engine`, not connected.
    std::unique_ptr<TQdDbConnectionInfo> Describe(TQdDatabaseEngineType engine = deSqlDB) const;

private:
    std::filesystem::path folder_;
    std::string path_;
};

// A description of the SQLite database at `path` with driver objects, not connected.
std::unique_ptr<TQdDbConnectionInfo> DescribeSqlite(const std::string& path, TQdDatabaseEngineType engine = deSqlDB);

}  // namespace testsupport
