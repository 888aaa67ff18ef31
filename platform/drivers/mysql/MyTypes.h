#pragma once
#include "MyApi.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

// The charset number the server gives binary strings (BLOB, VARBINARY, BINARY).
constexpr unsigned int kBinaryCharset = 63;

// A result column as a dataset field: field type, size in characters or bytes,
// precision, scale, nullability and AUTO_INCREMENT from the server's description.
ColumnInfo DescribeMyColumn(const MyApi& api, const MYSQL_FIELD& field);

}  // namespace drivers::mysql
