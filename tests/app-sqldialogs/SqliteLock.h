#pragma once
#include <string>

struct sqlite3;

namespace apptest {

// Holds an exclusive lock on an SQLite file from a connection of its own, so that a
// statement another connection runs on the file waits (up to its busy timeout) until the
// lock is let go with the object.
class SqliteLock {
public:
    explicit SqliteLock(const std::string& path);
    ~SqliteLock();
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

}  // namespace apptest
