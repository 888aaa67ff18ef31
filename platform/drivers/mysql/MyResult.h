#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "MyHandles.h"
#include "MyRowStream.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

// The rows of one statement read forward: either stored on the client whole or arriving
// one at a time from the connection.
class MyResult final : public Result {
public:
    // `result` may be null for a statement without rows.
    MyResult(const MyApi& api, MyResultPtr result);
    MyResult(const MyApi& api, std::shared_ptr<MyRowStream> stream);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    void Describe(const MYSQL_FIELD* fields, size_t count);

    const MyApi& api_;
    MyResultPtr result_;
    std::shared_ptr<MyRowStream> stream_;
    const MYSQL_FIELD* fields_ = nullptr;
    std::vector<ColumnInfo> columns_;
    std::vector<std::optional<std::string_view>> cells_;
};

}  // namespace drivers::mysql
