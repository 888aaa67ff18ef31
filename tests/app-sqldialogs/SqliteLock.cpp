/*
 * Opens a connection of its own to the SQLite file and runs BEGIN EXCLUSIVE on it, throwing
 * std::runtime_error if either step fails. The destructor commits and closes, after which
 * connections waiting on the file can go on.
 */
#include "SqliteLock.h"

#include <sqlite3.h>

#include <stdexcept>

namespace apptest {

SqliteLock::SqliteLock(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path);
    }
    char* error = nullptr;
    if (sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db_);
        throw std::runtime_error("cannot lock " + path + ": " + message);
    }
}

SqliteLock::~SqliteLock() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

}  // namespace apptest
