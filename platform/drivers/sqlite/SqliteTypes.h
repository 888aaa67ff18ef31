#pragma once
#include <string>

#include "data/FieldType.h"
#include "data/Variant.h"
#include "drivers/sqlite/SqliteApi.h"

namespace drivers::sqlite {

struct ColumnType {
    TFieldType fieldType = ftUnknown;
    int size = 0;
    int precision = 0;
    int scale = 0;
};

// The field type of a result column from its declared type as written in the table
// ("VARCHAR(40)", "DECIMAL(12,2)", "INTEGER"), following SQLite's own affinity rules so
// that the type holds every value the column can hold. An expression has no declared
// type: then `storageClass` (SQLITE_INTEGER, ... of the first row; SQLITE_NULL when
// there is none) decides.
ColumnType MapColumnType(const std::string& declaredType, int storageClass);

// The value in column `index` of the current row, typed to `type`. SQLite lets any
// column hold any value, so a value that does not fit the type comes as text (bytes for
// a blob) rather than being changed or lost. Written into `out`, whose text or bytes
// buffer takes the value when it has room.
void ReadValue(const Api& api, sqlite3_stmt* stmt, int index, const ColumnType& type, TVariant& out);

}  // namespace drivers::sqlite
