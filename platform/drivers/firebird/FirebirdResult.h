#pragma once
#include <memory>
#include <vector>

#include "FirebirdStatement.h"
#include "FirebirdTransaction.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// Rows read forward from an open cursor. In auto-commit mode the cursor has a
// transaction of its own, committed once the last row is read or the result is dropped.
class CursorResult final : public Result, public SessionChild {
public:
    CursorResult(std::unique_ptr<Statement> statement, Transaction own);
    ~CursorResult() override;

    const std::vector<ColumnInfo>& Columns() const override { return statement_->Columns(); }
    bool Next(std::vector<TVariant>& row) override;

    void ReleaseHandles() noexcept override;

private:
    isc_tr_handle* CurrentTransaction();
    void Finish();

    std::unique_ptr<Statement> statement_;
    Transaction own_;
    bool finished_ = false;
    bool released_ = false;
};

// Rows already read: the one output row of EXECUTE PROCEDURE or RETURNING, or none.
class FetchedResult final : public Result {
public:
    FetchedResult(std::vector<ColumnInfo> columns, std::vector<std::vector<TVariant>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<TVariant>> rows_;
    size_t next_ = 0;
};

}  // namespace drivers::firebird
