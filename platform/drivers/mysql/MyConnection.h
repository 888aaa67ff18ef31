#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MySession.h"
#include "MyStatement.h"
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
    bool RollbackTakesBackRows() const override { return !wroteTableWithoutTransactions_; }
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    void ReleaseSavepoint(const std::string& name) override;
    // Each row's statement stands for its savepoint where the server undoes it whole when
    // refusing it: a savepoint sent for it would change nothing. Rows of a table without
    // transactions go with no savepoint at all, as do all rows for the rest of a transaction
    // that wrote such a table (see ExecuteEachAlone).
    std::vector<std::exception_ptr> ExecuteEachInSavepoint(PreparedStatement& statement,
                                                           const std::vector<const std::vector<TVariant>*>& rows,
                                                           const std::string& savepoint) override;

    std::unique_ptr<Result> Execute(const std::string& sql) override;
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) override;
    int64_t RowsAffected() const override { return session_ ? session_->RowsAffected() : 0; }

    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) override;
    std::string ParameterMarker(int) const override { return "?"; }

protected:
    // Multi-row INSERTs, each as large as the server's packet limit lets it be.
    bool InsertsInBulk() const override { return true; }
    void InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows) override;
    // Only a table of an engine with transactions (InnoDB, not MyISAM, Aria or MEMORY)
    // takes back what a multi-row INSERT wrote before the row it was refused at, and only
    // while the transaction wrote no table without them: the server may then refuse any
    // savepoint, as it does after a write to an Aria table.
    bool SavepointsUndoRowsOf(const InsertTarget& target) override;

private:
    MySession& Session() const;
    // The INSERT of `rowCount` rows into `target`, prepared once for as long as it is in use.
    MyStatement& MultiRowInsert(const InsertTarget& target, size_t rowCount);
    // The bytes of values one statement may carry, well inside max_allowed_packet; 0 when
    // multi-row INSERTs would not treat rows as single ones do (without a strict sql_mode
    // a multi-row INSERT stores a NULL in a NOT NULL column as the column's default).
    size_t PacketBudget();
    // Whether `table` is one of an engine with transactions, asked once per transaction.
    bool HasTransactions(const std::string& table);
    // Each row in a statement of its own, with no savepoint: the server undoes a statement
    // refused for its row's own values whole, and the transaction goes on. Into a table
    // that `keepsRows` (one without transactions, whose rows no rollback takes back) every
    // failure is its row's own outcome, as the rows taken before it stay whatever follows;
    // otherwise a failure that ended the transaction raises, as a savepoint's would.
    std::vector<std::exception_ptr> ExecuteEachAlone(MyStatement& statement,
                                                     const std::vector<const std::vector<TVariant>*>& rows,
                                                     bool keepsRows);

    struct PreparedInsert {
        std::string sql;
        std::unique_ptr<MyStatement> statement;
    };
    std::vector<PreparedInsert> multiRowInserts_;  // the latest last
    bool packetBudgetRead_ = false;
    size_t packetBudget_ = 0;
    // Whether each table written in the current transaction has transactions, asked once:
    // while the transaction holds rows of it no other session can change its engine.
    std::map<std::string, bool> transactionalTables_;
    // The current transaction wrote into a table without transactions: what it wrote there
    // stays whatever, and the server may refuse savepoints until the transaction ends.
    bool wroteTableWithoutTransactions_ = false;

    std::shared_ptr<MySession> session_;
    bool autoCommit_ = true;
};

}  // namespace drivers::mysql
