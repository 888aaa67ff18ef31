/*
 * Declares the Oracle connection, which owns a shared OracleSession and remembers auto-commit and
 * the last affected-row count across calls. Markers are numbered from one, so index 0 gives ":1"
 * and index 2 gives ":3", the same names OraclePreparedStatement binds.
 */
#pragma once
#include <memory>

#include "OracleSession.h"

namespace drivers::oracle {

class OracleConnection : public Connection {
public:
    ~OracleConnection() override { Close(); }

    ServerKind Kind() const override { return ServerKind::Oracle; }
    const SqlDialect& Dialect() const override;
    void Open(const ConnectParams& params) override;
    void Close() override;
    bool IsOpen() const override { return session_ && session_->IsOpen(); }

    void SetAutoCommit(bool on) override;
    bool AutoCommit() const override { return autoCommit_; }
    void Commit() override { Session().Commit(); }
    void Rollback() override { Session().Rollback(); }
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    // Oracle has no release: a savepoint ends with its transaction.
    void ReleaseSavepoint(const std::string&) override { Session(); }

    std::unique_ptr<Result> Execute(const std::string& sql) override;
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) override;
    int64_t RowsAffected() const override { return rowsAffected_; }

    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) override;
    std::string ParameterMarker(int index) const override { return ":" + std::to_string(index + 1); }

private:
    OracleSession& Session() const;
    void RequireTransaction() const;

    std::shared_ptr<OracleSession> session_;
    // Starts true and survives Close and Open, so a reopened connection keeps the last mode set.
    bool autoCommit_ = true;
    int64_t rowsAffected_ = 0;
};

}  // namespace drivers::oracle
