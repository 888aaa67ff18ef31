/*
 * PostgreSQL Connection that forwards almost every call to a PgSession. The session is held in a
 * shared_ptr that prepared statements share. autoCommit_ lives on the connection, so the setting
 * outlasts Close and is applied to each new session. Two bulk paths avoid per-row round trips:
 * pipelined savepoint execution and COPY FROM STDIN. Each falls back to the base Connection when
 * its preconditions fail.
 */
#include "PgConnection.h"

#include "PgStatement.h"

namespace drivers::postgresql {

PgConnection::~PgConnection() { Close(); }

void PgConnection::Open(const ConnectParams& params) {
    // Any earlier session is closed first. If the PgSession constructor throws, session_ stays
    // null and IsOpen reports false.
    Close();
    session_ = std::make_shared<PgSession>(LoadPgApi(params.libraryPath), params, autoCommit_);
}

void PgConnection::Close() {
    if (!session_) return;
    // Statements may still hold the shared session. Closing it before dropping the pointer leaves
    // them a closed session instead of a live server connection.
    session_->Close();  // statements still holding the session now fail cleanly
    session_.reset();
}

bool PgConnection::IsOpen() const { return session_ && session_->IsOpen(); }

// Every transaction and execute method goes through here, so each raises DriverError when the
// connection is not open.
PgSession& PgConnection::Session() const {
    if (!session_) throw DriverError("The PostgreSQL connection is not open");
    return *session_;
}

// Stored even while closed; Open passes it to the next session.
void PgConnection::SetAutoCommit(bool on) {
    if (session_) session_->SetAutoCommit(on);
    autoCommit_ = on;
}

void PgConnection::Commit() { Session().Commit(); }
void PgConnection::Rollback() { Session().Rollback(); }
void PgConnection::Savepoint(const std::string& name) { Session().Savepoint(name); }
void PgConnection::RollbackToSavepoint(const std::string& name) { Session().RollbackToSavepoint(name); }
void PgConnection::ReleaseSavepoint(const std::string& name) { Session().ReleaseSavepoint(name); }

std::vector<std::exception_ptr> PgConnection::ExecuteEachInSavepoint(
    PreparedStatement& statement, const std::vector<const std::vector<TVariant>*>& rows, const std::string& savepoint) {
    PgSession& session = Session();
    auto* prepared = dynamic_cast<PgStatement*>(&statement);
    // The per-row base path is used for a statement from another driver, in autocommit mode, or
    // when libpq lacks the pipeline functions. Otherwise the session binds each row through the
    // lambda.
    if (!prepared || session.AutoCommit() || !session.Api().HasPipelines())
        return Connection::ExecuteEachInSavepoint(statement, rows, savepoint);
    return session.RunEachInSavepoint(
        rows.size(), [&](size_t row) { return prepared->Bound(*rows[row]); }, savepoint);
}

void PgConnection::InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows) {
    auto* prepared = dynamic_cast<PgStatement*>(&statement);
    if (!prepared) return Connection::InsertTogether(target, statement, rows);
    // target.table goes into the text as given, while each column name is passed through
    // QuoteIdentifier.
    std::string copy = "COPY " + target.table + " (";
    for (size_t i = 0; i < target.columns.size(); ++i) {
        if (i > 0) copy += ", ";
        copy += QuoteIdentifier(target.columns[i]);
    }
    copy += ") FROM STDIN";
    // For each row index the callback appends that row's COPY line to `data`.
    Session().CopyIn(copy, rows.size(), [&](size_t i, std::string& data) { prepared->AppendCopyLine(*rows[i], data); });
}

std::unique_ptr<Result> PgConnection::Execute(const std::string& sql) { return Session().Execute(sql); }

std::unique_ptr<Result> PgConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    return Session().Execute(sql, params);
}

std::unique_ptr<PreparedStatement> PgConnection::Prepare(const std::string& sql) {
    // Called only for its check, so a closed connection raises DriverError before
    // PgStatement::Prepare gets a null session.
    Session();
    return PgStatement::Prepare(session_, sql);
}

}  // namespace drivers::postgresql
