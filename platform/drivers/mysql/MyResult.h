#pragma once
#include <vector>

#include "MyHandles.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

// The rows of one statement, stored on the client and read forward.
class MyResult final : public Result {
public:
    // `result` may be null for a statement without rows.
    MyResult(const MyApi& api, MyResultPtr result);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    const MyApi& api_;
    MyResultPtr result_;
    const MYSQL_FIELD* fields_ = nullptr;
    std::vector<ColumnInfo> columns_;
};

}  // namespace drivers::mysql
