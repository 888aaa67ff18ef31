#pragma once
#include <memory>

#include "PgSession.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

class PgConnection final : public Connection {
public:
    ~PgConnection() override;

    ServerKind Kind() const override { return ServerKind::PostgreSql; }
    const SqlDialect& Dialect() const override;
    void Open(const ConnectParams& params) override;
    void Close() override;
    bool IsOpen() const override;

    void SetAutoCommit(bool on) override;
    bool AutoCommit() const override { return autoCommit_; }
    void Commit() override;
    void Rollback() override;
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    void ReleaseSavepoint(const std::string& name) override;
    std::vector<std::exception_ptr> ExecuteEachInSavepoint(PreparedStatement& statement,
                                                           const std::vector<const std::vector<TVariant>*>& rows,
                                                           const std::string& savepoint) override;

    std::unique_ptr<Result> Execute(const std::string& sql) override;
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) override;
    int64_t RowsAffected() const override { return session_ ? session_->RowsAffected() : 0; }

    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) override;
    std::string ParameterMarker(int index) const override { return "$" + std::to_string(index + 1); }

protected:
    // COPY FROM STDIN: the server reads the rows as one stream, the way it loads fastest.
    bool InsertsInBulk() const override { return true; }
    // A COPY in its savepoint costs two round trips and the server's start and end of the
    // COPY, about what loading a hundred rows takes: thousands go together while none is
    // refused, so those costs vanish beside the rows'.
    size_t MostRowsTogether() const override { return 4096; }
    double GroupCostInRows() const override { return 100; }
    void InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows) override;

private:
    PgSession& Session() const;

    std::shared_ptr<PgSession> session_;
    bool autoCommit_ = true;
};

}  // namespace drivers::postgresql
