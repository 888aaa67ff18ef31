/*
 * Implements the Connection interface for Oracle on top of a shared OracleSession. Open builds the
 * session, runs the setup SQL and applies the remembered auto-commit mode before storing the
 * session. The other operations first call Session(), which throws when no session is open.
 * Statements, prepared statements and results hold the same shared_ptr, so the session can outlive
 * the connection's reference while they are alive.
 */
#include "OracleConnection.h"

#include "OciApi.h"
#include "OraclePrepared.h"
#include "OracleResult.h"
#include "OracleSql.h"

namespace drivers::oracle {

void OracleConnection::Open(const ConnectParams& params) {
    // Closing first means a reopen never leaves the previous session running beside the new one.
    Close();
    const OciApi& api = LoadOciApi(params.libraryPath);
    auto session = std::make_shared<OracleSession>(api, params);
    {
        // Scoped so the setup statement is gone before the session is stored; if setup throws,
        // session_ stays null and the new session is dropped.
        OracleStatement setup(session, SessionSetupSql());
        setup.Execute();
    }
    // autoCommit_ may have been set while closed, so it is applied here.
    session->SetAutoCommit(autoCommit_);
    session_ = std::move(session);
}

void OracleConnection::Close() {
    if (!session_) return;
    session_->Close();
    session_.reset();
}

OracleSession& OracleConnection::Session() const {
    if (!session_) throw DriverError("the Oracle connection is not open");
    session_->RequireOpen();
    return *session_;
}

void OracleConnection::SetAutoCommit(bool on) {
    if (session_) session_->SetAutoCommit(on);
    autoCommit_ = on;
}

void OracleConnection::RequireTransaction() const {
    Session();
    if (autoCommit_) throw DriverError("a savepoint needs a transaction, but the connection commits every statement");
}

void OracleConnection::Savepoint(const std::string& name) {
    const std::string sql = SavepointSql(name);
    RequireTransaction();
    Execute(sql);
}

void OracleConnection::RollbackToSavepoint(const std::string& name) {
    const std::string sql = RollbackToSavepointSql(name);
    RequireTransaction();
    Execute(sql);
}

std::unique_ptr<Result> OracleConnection::Execute(const std::string& sql) {
    Session();
    auto statement = std::make_unique<OracleStatement>(session_, sql);
    statement->Execute();
    // A query's statement moves into its result, which owns it from then on. rowsAffected_ changes
    // only for non-queries, so after a SELECT it still holds the previous count.
    if (statement->IsQuery()) return std::make_unique<OracleResult>(std::move(statement));
    rowsAffected_ = statement->RowCount();
    return std::make_unique<OracleEmptyResult>();
}

std::unique_ptr<Result> OracleConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    Session();
    // The prepared statement is a temporary: Query either moves its OracleStatement into the
    // returned result or lets it be destroyed here.
    return OraclePreparedStatement(session_, sql).Query(params, rowsAffected_);
}

std::unique_ptr<PreparedStatement> OracleConnection::Prepare(const std::string& sql) {
    Session();
    return std::make_unique<OraclePreparedStatement>(session_, sql);
}

}  // namespace drivers::oracle
