/*
 * Implements the driver's connection on a shared Session that holds the attachment and its
 * transaction state. Open loads the client library, attaches and copies the auto-commit setting
 * into the session. Close moves the session out before closing it, so the connection counts as
 * closed even if closing throws. Execute and Prepare run each statement in a StatementTransaction,
 * which is completed, or handed to a CursorResult when a cursor stays open. The cached column
 * flags are cleared after DDL and rollback.
 */
#include "FirebirdConnection.h"

#include "FirebirdAttach.h"
#include "FirebirdDriver.h"
#include "FirebirdPreparedStatement.h"
#include "FirebirdResult.h"
#include "FirebirdStatement.h"
#include "data/TextScan.h"

namespace drivers::firebird {

namespace {

// A letter followed by letters, digits, '_' or '$' passes: "SP_1" does, "1SP" and "my point" do
// not. The name is then quoted as well.
bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || !textscan::IsAsciiLetter(name[0])) return false;
    for (char c : name)
        if (!textscan::IsAsciiLetter(c) && !textscan::IsAsciiDigit(c) && c != '_' && c != '$') return false;
    return true;
}

}  // namespace

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<FirebirdConnection>(); }

const SqlDialect& FirebirdConnection::Dialect() const { return firebird::Dialect(); }

FirebirdConnection::~FirebirdConnection() {
    try {
        Close();
    } catch (const DriverError&) {
        // Detaching failed; the server drops the attachment with the connection.
    }
}

void FirebirdConnection::Open(const ConnectParams& params) {
    // Closing first means a reopen drops the previous attachment, rolling back whatever it had
    // uncommitted.
    Close();
    const Api& api = LoadApi(params.libraryPath);
    session_ = std::make_shared<Session>(api, Attach(api, params));
    // The setting lives on the connection, so a value chosen before Open reaches the new session.
    session_->autoCommit = autoCommit_;
    rowsAffected_ = 0;
}

void FirebirdConnection::Close() {
    // An uncommitted transaction is rolled back: closing is not committing.
    if (std::shared_ptr<Session> session = std::move(session_)) session->Close();
}

Session& FirebirdConnection::OpenSession() {
    if (!IsOpen()) throw DriverError("The Firebird connection is not open");
    return *session_;
}

void FirebirdConnection::SetAutoCommit(bool on) {
    // Only a change from off to on with an open session commits; turning it off, or on while
    // closed, commits nothing.
    if (on && !autoCommit_ && IsOpen()) session_->CommitExplicit();
    autoCommit_ = on;
    if (session_) session_->autoCommit = on;
}

// OpenSession throws on a closed connection, so Commit fails there while Rollback returns quietly.
void FirebirdConnection::Commit() { OpenSession().CommitExplicit(); }

void FirebirdConnection::Rollback() {
    if (!IsOpen()) return;
    session_->RollbackExplicit();
    // Tables created or altered in the transaction may be gone again.
    session_->storedColumnFlags.clear();
}

void FirebirdConnection::ExecuteSavepointStatement(const std::string& command, const std::string& name) {
    if (!IsPlainIdentifier(name)) throw DriverError("\"" + name + "\" is not a valid savepoint name");
    Execute(command + QuoteIdentifier(name));
}

void FirebirdConnection::Savepoint(const std::string& name) { ExecuteSavepointStatement("SAVEPOINT ", name); }

void FirebirdConnection::RollbackToSavepoint(const std::string& name) {
    ExecuteSavepointStatement("ROLLBACK TO SAVEPOINT ", name);
}

void FirebirdConnection::ReleaseSavepoint(const std::string& name) {
    ExecuteSavepointStatement("RELEASE SAVEPOINT ", name);
}

std::unique_ptr<Result> FirebirdConnection::Execute(const std::string& sql) { return Execute(sql, {}); }

std::unique_ptr<Result> FirebirdConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    Session& session = OpenSession();
    // The statement runs in this transaction, which is ended through Complete, or passed to the
    // result through TakeOwn when a cursor stays open.
    StatementTransaction transaction(session);
    auto statement = std::make_unique<Statement>(session_, sql, transaction.Handle());
    rowsAffected_ = 0;

    // COMMIT and ROLLBACK as text end the connection's own transaction, so its handle
    // stays the one the connection knows.
    if (statement->IsCommit() || statement->IsRollback()) {
        const bool commit = statement->IsCommit();
        // The statement is freed and its transaction completed before Commit or Rollback, so
        // nothing still refers to a statement handle once the connection's transaction ends.
        statement.reset();
        transaction.Complete();
        if (commit)
            Commit();
        else
            Rollback();
        return std::make_unique<FetchedResult>(std::vector<ColumnInfo>{}, std::vector<std::vector<TVariant>>{});
    }

    statement->Execute(transaction.Handle(), params);
    // The cursor result takes both the statement and its transaction, so rows are fetched after
    // Execute returns.
    if (statement->OpensCursor()) return std::make_unique<CursorResult>(std::move(statement), transaction.TakeOwn());

    rowsAffected_ = statement->RowsAffected();
    std::vector<std::vector<TVariant>> rows;
    // At most one row is read here, when ProducedRow judges from the affected count that the
    // execution left one.
    if (statement->ProducedRow(rowsAffected_)) statement->ReadRow(transaction.Handle(), rows.emplace_back());
    std::vector<ColumnInfo> columns = statement->Columns();
    const bool ddl = statement->IsDdl();
    statement.reset();
    transaction.Complete();
    // DDL may have added or changed identity or computed columns, so every cached table's flags
    // are dropped.
    if (ddl) session.storedColumnFlags.clear();
    return std::make_unique<FetchedResult>(std::move(columns), std::move(rows));
}

std::unique_ptr<PreparedStatement> FirebirdConnection::Prepare(const std::string& sql) {
    Session& session = OpenSession();
    StatementTransaction transaction(session);
    auto statement = std::make_unique<Statement>(session_, sql, transaction.Handle());
    // The transaction only covers preparation and is completed at once; the prepared statement
    // keeps the session, not this transaction.
    transaction.Complete();
    return std::make_unique<FirebirdPreparedStatement>(session_, std::move(statement));
}

void FirebirdConnection::InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows) {
    auto* prepared = dynamic_cast<FirebirdPreparedStatement*>(&statement);
    // Under auto-commit, or with a statement from another driver, the base class's InsertTogether
    // takes the rows.
    if (!prepared || autoCommit_) return Connection::InsertTogether(target, statement, rows);
    // Called only for its check: it throws when the connection is closed.
    OpenSession();
    // The table name is used as given, while each column name is quoted.
    std::string insertInto = "INSERT INTO " + target.table + " (";
    for (size_t i = 0; i < target.columns.size(); ++i)
        insertInto.append(i ? ", " : "").append(QuoteIdentifier(target.columns[i]));
    prepared->InsertTogether(insertInto + ")", rows);
}

}  // namespace drivers::firebird
