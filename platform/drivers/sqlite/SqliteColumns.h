#pragma once
#include <vector>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteSession.h"
#include "drivers/sqlite/SqliteTypes.h"

namespace drivers::sqlite {

struct ResultColumn {
    ColumnInfo info;
    ColumnType type;
};

// The columns of `statement`, stepped to its first row when `hasRow` (an expression's
// type is taken from that row's value). Where the library knows column origins, table
// columns also tell whether they are NOT NULL, AUTOINCREMENT or generated.
std::vector<ResultColumn> DescribeColumns(const Statement& statement, bool hasRow);

}  // namespace drivers::sqlite
