#pragma once
#include <string>

#include "drivers/Driver.h"

namespace drivers::freetds {

// What DB-Library tells of one result column.
struct TdsColumnDescription {
    std::string name;
    int clientType = 0;       // dbcoltype: the type its values arrive in (SYBINT4, SYBCHAR, ...)
    int serverType = 0;       // the type on the wire (XSYBNVARCHAR, SYBINTN, ...)
    int serverMaxLength = 0;  // bytes on the server
    int precision = 0;
    int scale = 0;
    std::string declaration;  // the server's own declaration, "NVARCHAR(50)", "DECIMAL(18,4)"
    bool nullable = true;
    bool identity = false;
};

// The one place native SQL Server types become field types, sizes and flags.
ColumnInfo MapTdsColumn(const TdsColumnDescription& column);

}  // namespace drivers::freetds
