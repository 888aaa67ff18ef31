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
    row.clear();
    row.reserve(columns_.size());
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
        row.push_back(ReadValue(statement_.api(), statement_.get(), i, columns_[static_cast<size_t>(i)].type));
    return true;
}

}  // namespace drivers::sqlite
