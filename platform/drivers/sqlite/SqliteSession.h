#pragma once
#include <memory>
#include <string>

#include "drivers/sqlite/SqliteApi.h"

namespace drivers::sqlite {

// One open database handle, shared by the connection and every statement made on it,
// so that a statement outliving its connection object still finalizes on a live handle.
// The handle closes when the last of them lets go.
class Session {
public:
    // `api` is loaded for the life of the process.
    Session(const Api& api, sqlite3* db) : api_(&api), db_(db) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Api& api() const { return *api_; }
    sqlite3* db() const { return db_; }

    bool autoCommit = true;
    // Set when the connection closes: its statements and results may still hold the
    // handle, but must do nothing more on it.
    bool closed = false;

    // Outside auto-commit mode, begins the transaction `stmt` is to run in unless one is
    // running already. A statement that only reads begins none: SQLite would hold its
    // read lock on the whole file until the commit, so that no other connection, even
    // one of this program copying into the same file, could commit meanwhile.
    void BeginTransactionFor(sqlite3_stmt* stmt);
    // The same for transaction-level work that is not a statement (savepoints).
    void EnsureTransaction();
    // Runs statements that return no rows (transaction control, savepoints).
    void Exec(const std::string& sql);

private:
    const Api* api_;
    sqlite3* db_;
};

// A prepared statement, finalized with this object.
class Statement {
public:
    Statement(std::shared_ptr<Session> session, sqlite3_stmt* stmt) : session_(std::move(session)), stmt_(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept : session_(std::move(other.session_)), stmt_(other.stmt_) {
        other.stmt_ = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // The statement's session; raises once its connection has closed.
    Session& session() const;
    const Api& api() const { return session_->api(); }
    sqlite3_stmt* get() const { return stmt_; }

    // Steps once: true with a row, false at the end. Raises on failure (the statement is
    // reset, so its partial work is undone as SQLite undoes a failed statement).
    bool Step();

private:
    std::shared_ptr<Session> session_;
    sqlite3_stmt* stmt_;
};

}  // namespace drivers::sqlite
