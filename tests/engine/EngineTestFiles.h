#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drivers/Driver.h"

// An SQLite database file of its own for one test, removed afterwards, with a plain
// auto-commit connection of its own that sees only committed work.
class TempDatabase {
public:
    explicit TempDatabase(const std::string& schema);
    ~TempDatabase();
    const std::string& Path() const { return path_; }

    // The single value of the first row of `sql`, as seen by the observer connection.
    TVariant Scalar(const std::string& sql);

private:
    std::string path_;
    std::unique_ptr<drivers::Connection> observer_;
};

struct LiveStatement {
    std::string sql;
    int64_t runs;
};

// The INSERT statements prepared and still alive on `connection` (SQLite's sqlite_stmt),
// with how often each has run.
std::vector<LiveStatement> LiveInserts(drivers::Connection& connection);
