/*
 * Ties handle and statement lifetimes together: Session closes the database when it is destroyed,
 * Statement finalizes its prepared statement, and both turn SQLite failures into errors through
 * MakeError.
 */
#include "drivers/sqlite/SqliteSession.h"

#include "drivers/sqlite/SqliteError.h"

namespace drivers::sqlite {

Session::~Session() { api_->close_v2(db_); }

void Session::BeginTransactionFor(sqlite3_stmt* stmt) {
    if (!api_->stmt_readonly(stmt)) EnsureTransaction();
}

void Session::EnsureTransaction() {
    // BEGIN is issued only when the connection is out of auto-commit mode and SQLite reports no
    // open transaction, so repeated calls begin a single transaction.
    if (!autoCommit && api_->get_autocommit(db_)) Exec("BEGIN");
}

void Session::Exec(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = api_->prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) throw MakeError(*api_, db_, rc);
    rc = api_->step(stmt);
    // Only one step runs, and SQLITE_ROW counts as success as well as SQLITE_DONE.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        DriverError error = MakeError(*api_, db_, rc);
        api_->finalize(stmt);
        throw error;
    }
    api_->finalize(stmt);
}

Statement::~Statement() {
    if (stmt_) session_->api().finalize(stmt_);
}

Session& Statement::session() const {
    if (session_->closed) throw DriverError("The SQLite connection is closed");
    return *session_;
}

bool Statement::Step() {
    const Api& api = session().api();
    int rc = api.step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error is built before reset, from the handle's state right after the failed step.
    DriverError error = MakeError(api, session_->db(), rc);
    api.reset(stmt_);
    throw error;
}

}  // namespace drivers::sqlite
