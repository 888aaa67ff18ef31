#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "MySession.h"

namespace drivers::mysql {

// A server-side prepared statement with values bound in their own binary form: exact
// decimals as text, byte strings as BLOB, dates and times with their microseconds.
class MyStatement final : public PreparedStatement {
public:
    MyStatement(std::shared_ptr<MySession> session, const std::string& sql);

    int ParamCount() const override { return static_cast<int>(binds_.size()); }
    int64_t Execute(const std::vector<TVariant>& params) override;
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;

    // Whether the statement is one the server undoes whole when it refuses it (an INSERT,
    // UPDATE or DELETE, not a CALL), so that it may stand for a savepoint of its own.
    bool IsAtomic() const { return atomic_; }
    // The table an INSERT or REPLACE writes into, as its text names it; empty for others.
    const std::string& InsertedTable() const { return insertedTable_; }
    // Execute, as the only statement of the savepoint just set, released as soon as the
    // statement is taken (see MySession::PrepareForStatement).
    int64_t ExecuteForSavepoint(const std::vector<TVariant>& params);

    // Binds the values of `rows`, one row after another, to the parameters of a
    // statement of that many rows (a multi-row INSERT) and executes it once, as the only
    // statement of the savepoint just set where `forSavepoint`.
    int64_t ExecuteRows(std::span<const std::vector<TVariant>* const> rows, bool forSavepoint = false);

private:
    void CheckParamCount(const std::vector<TVariant>& params) const;
    void Bind(size_t index, const TVariant& value);
    // Binds and executes, with nothing sent before it.
    int64_t Run(const std::vector<TVariant>& params);
    // Executes with the values bound.
    int64_t Send();

    // one value's storage for the types that are not bound from the value itself
    union Scalar {
        long long integer;
        double real;
        signed char tiny;
        MYSQL_TIME time;
    };

    std::shared_ptr<MySession> session_;
    MyStmtPtr stmt_;
    bool atomic_ = false;
    std::string insertedTable_;
    // kept between executions so a bulk insert allocates nothing per row
    std::vector<MYSQL_BIND> binds_;
    std::vector<Scalar> scalars_;
    std::vector<unsigned long> lengths_;
};

}  // namespace drivers::mysql
