#pragma once
#include <memory>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "QdTableInfo.h"
#include "SqliteTestDatabase.h"

// A real source for cloning: an SQLite table "EveryType" with a column of every common
// type (mixed-case names, so that a destination that folds bare names would lose them),
// one row of values at the edges of what those types hold and one row of NULLs, read
// into a table description with the real builder.
namespace clonertest {

inline const char kEveryType[] = "EveryType";

class EveryTypeSource {
public:
    EveryTypeSource();

    TQdDbConnectionInfo& Info() { return *info_; }
    const TQdTableInfo& Table() const { return *table_; }

private:
    testsupport::SqliteTestDatabase db_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
    TQdTableInfos tables_;
    TQdTableInfo* table_ = nullptr;
};

// Copies every row of `table` from `source` into the table of that name on
// `destination`, value by value through a one-row destination query, as the copy does.
void CopyRows(TQdDbConnectionInfo& source, TQdDbConnectionInfo& destination, const std::string& table);

// Every column whose values, read back from `destination` and converted to the source
// column's field type, differ from the source's: "<column> row <n>: <source> != <read>".
std::vector<std::string> DifferingValues(TQdDbConnectionInfo& source, TQdDbConnectionInfo& destination,
                                         const std::string& table);

// The field type of `column` in a one-row probe of `table` on `info`.
TFieldType ProbedType(TQdDbConnectionInfo& info, const std::string& table, const std::string& column);

}  // namespace clonertest
