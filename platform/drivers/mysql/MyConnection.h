#pragma once
#include <memory>

#include "MySession.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

class MyConnection final : public Connection {
public:
    ~MyConnection() override;

    ServerKind Kind() const override { return ServerKind::MySql; }
    const SqlDialect& Dialect() const override;
    void Open(const ConnectParams& params) override;
    void Close() override;
    bool IsOpen() const override { return session_ && session_->IsOpen(); }

    void SetAutoCommit(bool on) override;
    bool AutoCommit() const override { return autoCommit_; }
    void Commit() override;
    void Rollback() override;
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    void ReleaseSavepoint(const std::string& name) override;

    std::unique_ptr<Result> Execute(const std::string& sql) override;
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) override;
    int64_t RowsAffected() const override { return session_ ? session_->RowsAffected() : 0; }

    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) override;
    std::string ParameterMarker(int) const override { return "?"; }

private:
    MySession& Session() const;

    std::shared_ptr<MySession> session_;
    bool autoCommit_ = true;
};

}  // namespace drivers::mysql
