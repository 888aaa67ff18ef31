/*
 * Connection front end for SQL Server that keeps at most one shared TdsSession. It runs plain SQL
 * on the session directly and parameterised SQL through a TdsPreparedStatement, recording each
 * outcome's row count before wrapping it in a TdsResult.
 */
#include "TdsConnection.h"

#include "TdsApi.h"
#include "TdsPrepared.h"
#include "TdsResult.h"

namespace drivers::freetds {

void TdsConnection::Open(const ConnectParams& params) {
    // Reopening drops the current session first; the auto-commit setting chosen earlier is applied
    // before the new session is published.
    Close();
    const TdsApi& api = LoadTdsApi(params.libraryPath);
    auto session = std::make_shared<TdsSession>(api, params);
    session->SetAutoCommit(autoCommit_);
    session_ = std::move(session);
}

void TdsConnection::Close() {
    if (!session_) return;
    session_->Close();
    session_.reset();
}

void TdsConnection::SetAutoCommit(bool on) {
    if (session_) session_->SetAutoCommit(on);
    // Remembered even with no session open, so the next Open applies it.
    autoCommit_ = on;
}

TdsSession& TdsConnection::Session() {
    if (!session_) throw DriverError("the SQL Server connection is not open");
    return *session_;
}

std::unique_ptr<Result> TdsConnection::Execute(const std::string& sql) {
    TdsOutcome outcome = Session().Execute(sql);
    rowsAffected_ = outcome.rowsAffected;
    return std::make_unique<TdsResult>(std::move(outcome));
}

std::unique_ptr<Result> TdsConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    // Called only to raise the not-open error before session_ is handed on.
    Session();
    TdsOutcome outcome = TdsPreparedStatement(session_, sql, false).Run(params);
    rowsAffected_ = outcome.rowsAffected;
    return std::make_unique<TdsResult>(std::move(outcome));
}

std::unique_ptr<PreparedStatement> TdsConnection::Prepare(const std::string& sql) {
    Session();
    return std::make_unique<TdsPreparedStatement>(session_, sql);
}

}  // namespace drivers::freetds
