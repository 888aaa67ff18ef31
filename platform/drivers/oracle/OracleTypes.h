#pragma once
#include <cstddef>
#include <string>

#include "drivers/Driver.h"

namespace drivers::oracle {

// What OCI's describe of a select-list item tells.
struct OracleColumnDescription {
    std::string name;
    int dataType = 0;  // OCI_ATTR_DATA_TYPE: 1 VARCHAR2, 2 NUMBER, 12 DATE, ...
    int dataSize = 0;  // bytes
    int charSize = 0;  // characters of a text column
    int precision = 0;
    int scale = 0;        // -127 for NUMBER without scale and FLOAT
    int charsetForm = 1;  // 2 for NCHAR, NVARCHAR2 and NCLOB
    bool nullable = true;
    bool identity = false;
};

// How the driver fetches a column's values.
enum class OracleFetch {
    Text,       // characters as they are
    Number,     // NUMBER as its text, made exact by DecodeOracleNumber
    DateTime,   // DATE and TIMESTAMP as text of the session's formats
    Boolean,    // BOOLEAN as its text
    Double,     // BINARY_FLOAT and BINARY_DOUBLE as a double
    Raw,        // RAW bytes
    LongText,   // LONG
    LongRaw,    // LONG RAW
    CharLob,    // CLOB, NCLOB through a locator
    BinaryLob,  // BLOB through a locator
    File,       // BFILE through a locator
};

struct OracleColumn {
    ColumnInfo info;
    OracleFetch fetch = OracleFetch::Text;
    size_t bufferSize = 0;  // bytes of the define buffer for the inline fetches
    int charsetForm = 1;
};

// The one place native Oracle types become field types, sizes and the way to fetch them.
OracleColumn MapOracleColumn(const OracleColumnDescription& column);

}  // namespace drivers::oracle
