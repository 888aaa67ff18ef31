#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "PgHandles.h"
#include "PgRowStream.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

// The rows of one statement read forward: either held by libpq whole or arriving one at
// a time from the connection.
class PgResult final : public Result {
public:
    PgResult(const PgApi& api, PgResultPtr result, std::vector<ColumnInfo> columns);
    PgResult(const PgApi& api, std::shared_ptr<PgRowStream> stream, std::vector<ColumnInfo> columns);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    void ReadTypes(const PGresult* description);

    const PgApi& api_;
    PgResultPtr result_;
    std::shared_ptr<PgRowStream> stream_;
    std::vector<ColumnInfo> columns_;
    std::vector<Oid> types_;
    std::vector<std::optional<std::string_view>> cells_;
    int rowCount_ = 0;
    int nextRow_ = 0;
};

}  // namespace drivers::postgresql
