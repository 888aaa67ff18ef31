#pragma once
#include <string>

#include "CopyRows.h"

// The text lines the servers' bulk paths read: one row a line, columns in table order
// separated by tabs, NULL written \N, backslash, tab and line breaks escaped.
enum class BulkFormat {
    PostgreSqlCopy,   // COPY ... FROM STDIN text format: booleans t/f, bytea as \\x<hex>
    MariaDbLoadData,  // LOAD DATA default escapes: booleans 1/0, the blob as plain hex for UNHEX
};

void AppendBulkLine(std::string& out, const CopyRow& row, BulkFormat format);
