/*
 * Runs an SQLite connection over a Session shared through shared_ptr by the connection and every
 * Statement and result made from it. Open loads the library, opens an existing file and probes its
 * schema. Execute prepares and steps statements one at a time; Prepare and the parameter form of
 * Execute accept exactly one statement. Transactions are tracked through sqlite3_get_autocommit,
 * so commit, rollback and Close act only when one is open.
 */
#include "drivers/sqlite/SqliteConnection.h"

#include "data/TextScan.h"
#include "drivers/sqlite/SqliteDriver.h"
#include "drivers/sqlite/SqliteError.h"
#include "drivers/sqlite/SqlitePrepared.h"
#include "drivers/sqlite/SqliteResult.h"

namespace drivers::sqlite {

namespace {

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

class EmptyResult : public Result {
public:
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>&) override { return false; }

private:
    std::vector<ColumnInfo> columns_;
};

std::string QuotedName(const std::string& name) { return textscan::Quoted(name, textscan::kDoubleQuotes); }

// Whitespace, control characters and semicolons count as blank, but a comment does not: after
// "SELECT 1; -- x" the remaining " -- x" is not blank.
bool OnlyBlanks(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p)
        if (static_cast<unsigned char>(*p) > ' ' && *p != ';') return false;
    return true;
}

}  // namespace

std::unique_ptr<Connection> CreateConnection() { return std::make_unique<SqliteConnection>(); }

const SqlDialect& SqliteConnection::Dialect() const { return sqlite::Dialect(); }

void SqliteConnection::Open(const ConnectParams& params) {
    // Reopening first closes the previous session, rolling back anything it left open.
    Close();
    const Api& api = LoadApi(params.libraryPath);
    if (params.database.empty()) throw DriverError("No SQLite database file is given");

    // Never SQLITE_OPEN_CREATE: a mistyped path must fail, not leave a new empty database.
    sqlite3* db = nullptr;
    int rc = api.open_v2(params.database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto session = std::make_shared<Session>(api, db);  // closes the handle on any failure below
    const std::string context = "Cannot open SQLite database \"" + params.database + "\"";
    if (rc != SQLITE_OK) throw MakeError(api, db, rc, context);
    api.extended_result_codes(db, 1);
    api.busy_timeout(db, kBusyTimeoutMs);
    // A file that is not a database opens fine; reading its schema is what fails.
    try {
        session->Exec("SELECT count(*) FROM sqlite_master");
    } catch (const DriverError& e) {
        // The re-raised error keeps both the context and the original error code.
        throw DriverError(context + ": " + e.what(), e.Code());
    }
    // An auto-commit choice made while the connection was closed takes effect here.
    session->autoCommit = autoCommit_;
    session_ = std::move(session);
    rowsAffected_ = 0;
}

void SqliteConnection::Close() {
    if (!session_) return;
    // session_ is emptied first, so IsOpen is false from here on and a second Close returns at
    // once.
    std::shared_ptr<Session> closing = std::move(session_);
    const Api& api = closing->api();
    // Results and statements still held elsewhere keep the handle open: stopped here,
    // none of them keeps the transaction, or its lock on the file, alive after Close.
    for (sqlite3_stmt* stmt = api.next_stmt(closing->db(), nullptr); stmt; stmt = api.next_stmt(closing->db(), stmt))
        api.reset(stmt);
    try {
        if (!api.get_autocommit(closing->db())) closing->Exec("ROLLBACK");
    } catch (const DriverError&) {
        // Closing the handle rolls back as well; nothing is lost by going on.
    }
    closing->closed = true;
}

Session& SqliteConnection::Live() const {
    if (!session_) throw DriverError("The SQLite connection is not open");
    return *session_;
}

void SqliteConnection::SetAutoCommit(bool on) {
    // Only a switch from off to on while a session is open commits, and EndTransaction skips even
    // that when no transaction is running. While closed, the setting is only stored, for Open to
    // apply.
    if (session_ && on && !autoCommit_) EndTransaction("COMMIT");
    autoCommit_ = on;
    if (session_) session_->autoCommit = on;
}

void SqliteConnection::EndTransaction(const char* sql) {
    Session& session = Live();
    // get_autocommit is nonzero when no transaction is open, so a second Commit or Rollback does
    // nothing.
    if (!session.api().get_autocommit(session.db())) session.Exec(sql);
}

void SqliteConnection::Commit() { EndTransaction("COMMIT"); }

void SqliteConnection::Rollback() { EndTransaction("ROLLBACK"); }

void SqliteConnection::Savepoint(const std::string& name) {
    Session& session = Live();
    session.EnsureTransaction();
    session.Exec("SAVEPOINT " + QuotedName(name));
}

void SqliteConnection::RollbackToSavepoint(const std::string& name) {
    Live().Exec("ROLLBACK TO SAVEPOINT " + QuotedName(name));
}

void SqliteConnection::ReleaseSavepoint(const std::string& name) {
    Live().Exec("RELEASE SAVEPOINT " + QuotedName(name));
}

std::unique_ptr<Result> SqliteConnection::Execute(const std::string& sql) {
    Session& session = Live();
    const Api& api = session.api();
    rowsAffected_ = 0;

    std::unique_ptr<Result> last;
    // tail moves past each statement as prepare_v2 returns, until the whole text is consumed.
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        int rc = api.prepare_v2(session.db(), tail, static_cast<int>(end - tail), &raw, &tail);
        if (rc != SQLITE_OK) throw MakeError(api, session.db(), rc);
        if (!raw) continue;  // blanks or a comment
        Statement statement(session_, raw);
        session.BeginTransactionFor(raw);
        // total_changes before and after tells whether this statement changed rows. changes()
        // alone still reports the last write: after an UPDATE of 3 rows, a following CREATE TABLE
        // would show 3, which the comparison turns into 0.
        int before = api.total_changes(session.db());
        // Each statement runs to its first row before the next is prepared, so a failing
        // one stops the text there.
        bool hasRow = statement.Step();
        // Only statements without result columns set the count, so for "UPDATE ...; SELECT ..."
        // RowsAffected is the UPDATE's.
        if (api.column_count(raw) == 0)
            rowsAffected_ = api.total_changes(session.db()) != before ? api.changes(session.db()) : 0;
        // Assigning the new result releases the previous one.
        last = std::make_unique<SqliteResult>(std::move(statement), hasRow);
    }
    // Text that was empty or held only blanks and comments yields a result with no columns and no
    // rows.
    if (!last) return std::make_unique<EmptyResult>();
    return last;
}

std::unique_ptr<Result> SqliteConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    Session& session = Live();
    const Api& api = session.api();
    rowsAffected_ = 0;
    // Unlike the plain form, this form accepts only one statement.
    Statement statement = PrepareOne(sql);
    sqlite3_stmt* raw = statement.get();
    CheckParameterCount(statement, params.size());
    char dateRoom[kIsoTextRoom];
    for (size_t i = 0; i < params.size(); ++i)
        BindParameter(statement, static_cast<int>(i) + 1, params[i], true, dateRoom);
    session.BeginTransactionFor(raw);
    const int before = api.total_changes(session.db());
    const bool hasRow = statement.Step();
    if (api.column_count(raw) == 0)
        rowsAffected_ = api.total_changes(session.db()) != before ? api.changes(session.db()) : 0;
    return std::make_unique<SqliteResult>(std::move(statement), hasRow);
}

std::unique_ptr<PreparedStatement> SqliteConnection::Prepare(const std::string& sql) {
    return std::make_unique<SqlitePrepared>(PrepareOne(sql));
}

Statement SqliteConnection::PrepareOne(const std::string& sql) {
    Session& session = Live();
    const Api& api = session.api();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = api.prepare_v2(session.db(), sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
    if (rc != SQLITE_OK) throw MakeError(api, session.db(), rc);
    if (!raw) throw DriverError("No statement to prepare");
    // The handle is wrapped in a Statement before the trailing-text check, so it is owned when
    // that check raises.
    Statement statement(session_, raw);
    if (!OnlyBlanks(tail, sql.c_str() + sql.size())) throw DriverError("Only one statement can be prepared at a time");
    return statement;
}

}  // namespace drivers::sqlite
