#pragma once
#include <memory>
#include <string>

#include "FirebirdSession.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

class FirebirdConnection final : public Connection {
public:
    ~FirebirdConnection() override;

    ServerKind Kind() const override { return ServerKind::Firebird; }
    const SqlDialect& Dialect() const override;
    void Open(const ConnectParams& params) override;
    void Close() override;
    bool IsOpen() const override { return session_ && session_->IsOpen(); }

    // Switching auto-commit on commits the transaction in progress.
    void SetAutoCommit(bool on) override;
    bool AutoCommit() const override { return autoCommit_; }
    void Commit() override;
    void Rollback() override;
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    void ReleaseSavepoint(const std::string& name) override;

    std::unique_ptr<Result> Execute(const std::string& sql) override;
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) override;
    int64_t RowsAffected() const override { return rowsAffected_; }
    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) override;
    std::string ParameterMarker(int index) const override { return "?"; }

protected:
    // The rows go in a single savepoint, several to a round trip: no savepoint of its
    // own per row, no round trip of its own per row.
    bool InsertsInBulk() const override { return true; }
    void InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows) override;

private:
    Session& OpenSession();
    void ExecuteSavepointStatement(const std::string& command, const std::string& name);

    std::shared_ptr<Session> session_;
    bool autoCommit_ = true;
    int64_t rowsAffected_ = 0;
};

}  // namespace drivers::firebird
