#include "drivers/sqlite/SqliteResult.h"

namespace drivers::sqlite {

SqliteResult::SqliteResult(Statement statement, bool hasRow)
    : statement_(std::move(statement)), columns_(DescribeColumns(statement_, hasRow)), hasRow_(hasRow) {
    infos_.reserve(columns_.size());
    for (const ResultColumn& column : columns_) infos_.push_back(column.info);
}

bool SqliteResult::Next(std::vector<TVariant>& row) {
    if (hasRow_ && !stepped_) hasRow_ = statement_.Step();
    stepped_ = false;
    if (!hasRow_) return false;
    // The values of the row that was in `row` lend their buffers to this one's.
    row.resize(columns_.size());
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
        ReadValue(statement_.api(), statement_.get(), i, columns_[static_cast<size_t>(i)].type,
                  row[static_cast<size_t>(i)]);
    return true;
}

}  // namespace drivers::sqlite
