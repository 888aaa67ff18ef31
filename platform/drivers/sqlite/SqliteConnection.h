#pragma once
#include <memory>
#include <string>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteSession.h"

namespace drivers::sqlite {

class SqliteConnection : public Connection {
public:
    ~SqliteConnection() override { Close(); }

    ServerKind Kind() const override { return ServerKind::SQLite; }
    const SqlDialect& Dialect() const override;
    void Open(const ConnectParams& params) override;
    // Undoes an unfinished transaction at once, even while statements made on the
    // connection still hold the handle.
    void Close() override;
    bool IsOpen() const override { return session_ != nullptr; }

    // Switching auto-commit on commits the transaction that is running.
    void SetAutoCommit(bool on) override;
    bool AutoCommit() const override { return autoCommit_; }
    void Commit() override;
    void Rollback() override;
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    void ReleaseSavepoint(const std::string& name) override;

    // Runs every statement of `sql` in turn; the result is the last statement's.
    std::unique_ptr<Result> Execute(const std::string& sql) override;
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) override;
    int64_t RowsAffected() const override { return rowsAffected_; }

    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) override;
    std::string ParameterMarker(int index) const override { return "?"; }

protected:
    // One prepared statement run for every row in a single savepoint: no savepoint of
    // its own per row.
    bool InsertsInBulk() const override { return true; }

private:
    Session& Live() const;
    // The one statement of `sql`, prepared; raises when it holds none or several.
    Statement PrepareOne(const std::string& sql);
    // Outside a transaction there is nothing to end.
    void EndTransaction(const char* sql);

    std::shared_ptr<Session> session_;
    bool autoCommit_ = true;
    int64_t rowsAffected_ = 0;
};

}  // namespace drivers::sqlite
