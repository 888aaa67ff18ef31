#pragma once
#include <vector>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteColumns.h"
#include "drivers/sqlite/SqliteSession.h"

namespace drivers::sqlite {

// The rows of one statement. Made right after the statement's first step, so that a
// statement without rows has already run to its end.
class SqliteResult : public Result {
public:
    SqliteResult(Statement statement, bool hasRow);

    const std::vector<ColumnInfo>& Columns() const override { return infos_; }
    bool Next(std::vector<TVariant>& row) override;

private:
    Statement statement_;
    std::vector<ResultColumn> columns_;
    std::vector<ColumnInfo> infos_;
    bool hasRow_;
    bool stepped_ = true;  // the current row has not been handed out yet
};

}  // namespace drivers::sqlite
