#pragma once
#include <memory>
#include <string>

#include "drivers/sqlite/SqliteDriver.h"

// An empty database file of its own for one test (SQLite takes an empty file as an
// empty database), removed afterwards.
class TempDatabase {
public:
    TempDatabase();
    ~TempDatabase();
    const std::string& Path() const { return path_; }

    // A connection opened on the file, in auto-commit mode.
    std::unique_ptr<drivers::Connection> Connect() const;

private:
    std::string path_;
};

// Runs `sql` and returns the single value of its first row.
TVariant ScalarOf(drivers::Connection& connection, const std::string& sql);
