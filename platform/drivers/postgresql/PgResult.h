#pragma once
#include <vector>

#include "PgHandles.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

// The rows of one statement, held by libpq in memory and read forward.
class PgResult final : public Result {
public:
    PgResult(const PgApi& api, PgResultPtr result, std::vector<ColumnInfo> columns);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    const PgApi& api_;
    PgResultPtr result_;
    std::vector<ColumnInfo> columns_;
    std::vector<Oid> types_;
    int rowCount_ = 0;
    int nextRow_ = 0;
};

}  // namespace drivers::postgresql
