/*
 * Turns a result column's description from the client library into the driver's ColumnInfo. The
 * field's type, unsigned and auto-increment flags, character set and display length together
 * choose the generic field type, along with its size in characters or its precision and scale. It
 * also builds a native type name, such as "INT UNSIGNED", and reads nullability from the NOT NULL
 * flag. An integer column marked auto-increment is reported as ftAutoInc in place of its integer
 * type.
 */
#include "MyTypes.h"

#include <string>

namespace drivers::mysql {

namespace {

// The server gives string lengths in bytes of the result character set.
int BytesPerCharacter(const MyApi& api, unsigned int charset) {
    // Binary data counts one byte per character. Otherwise the library is asked when that function
    // was loaded, and 4, the widest utf8mb4 character, is the fallback.
    if (charset == kBinaryCharset) return 1;
    if (api.mariadb_get_charset_by_nr) {
        const MARIADB_CHARSET_INFO* info = api.mariadb_get_charset_by_nr(charset);
        if (info && info->char_maxlen > 0) return static_cast<int>(info->char_maxlen);
    }
    return 4;
}

const char* TypeName(enum_field_types type, bool binary) {
    switch (type) {
        case MYSQL_TYPE_TINY: return "TINYINT";
        case MYSQL_TYPE_SHORT: return "SMALLINT";
        case MYSQL_TYPE_INT24: return "MEDIUMINT";
        case MYSQL_TYPE_LONG: return "INT";
        case MYSQL_TYPE_LONGLONG: return "BIGINT";
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return "DECIMAL";
        case MYSQL_TYPE_FLOAT: return "FLOAT";
        case MYSQL_TYPE_DOUBLE: return "DOUBLE";
        case MYSQL_TYPE_BIT: return "BIT";
        case MYSQL_TYPE_YEAR: return "YEAR";
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return "DATE";
        case MYSQL_TYPE_TIME:
        case MYSQL_TYPE_TIME2: return "TIME";
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_DATETIME2: return "DATETIME";
        case MYSQL_TYPE_TIMESTAMP:
        case MYSQL_TYPE_TIMESTAMP2: return "TIMESTAMP";
        case MYSQL_TYPE_STRING: return binary ? "BINARY" : "CHAR";
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR: return binary ? "VARBINARY" : "VARCHAR";
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB: return binary ? "BLOB" : "TEXT";
        case MYSQL_TYPE_JSON: return "JSON";
        case MYSQL_TYPE_ENUM: return "ENUM";
        case MYSQL_TYPE_SET: return "SET";
        case MYSQL_TYPE_GEOMETRY: return "GEOMETRY";
        case MYSQL_TYPE_NULL: return "NULL";
        default: return "UNKNOWN";
    }
}

}  // namespace

ColumnInfo DescribeMyColumn(const MyApi& api, const MYSQL_FIELD& field) {
    ColumnInfo column;
    column.name.assign(field.name, field.name_length);
    const bool binary = field.charsetnr == kBinaryCharset;
    const bool isUnsigned = (field.flags & UNSIGNED_FLAG) != 0;
    const bool autoIncrement = (field.flags & AUTO_INCREMENT_FLAG) != 0;
    const int length = static_cast<int>(field.length);
    // For example, a VARCHAR(10) in a 4-byte character set is reported with length 40, giving a
    // size of 10.
    auto characters = [&] { return length / BytesPerCharacter(api, field.charsetnr); };

    switch (field.type) {
        case MYSQL_TYPE_TINY:
            // TINYINT(1) is how the server spells BOOLEAN
            column.fieldType = length == 1 ? ftBoolean : ftSmallint;
            break;
        // An unsigned SMALLINT can reach 65535, which needs the wider type, and an unsigned INT
        // likewise needs ftLargeint.
        case MYSQL_TYPE_SHORT: column.fieldType = isUnsigned ? ftInteger : ftSmallint; break;
        case MYSQL_TYPE_INT24: column.fieldType = ftInteger; break;
        case MYSQL_TYPE_LONG: column.fieldType = isUnsigned ? ftLargeint : ftInteger; break;
        case MYSQL_TYPE_LONGLONG:
            // An unsigned auto-increment BIGINT stays ftLargeint, so it can become ftAutoInc
            // below.
            if (isUnsigned && !autoIncrement) {
                // up to 18446744073709551615: beyond a signed 64-bit integer
                column.fieldType = ftFMTBcd;
                // 18446744073709551615 has 20 digits.
                column.precision = 20;
            } else {
                column.fieldType = ftLargeint;
            }
            break;
        case MYSQL_TYPE_YEAR: column.fieldType = ftSmallint; break;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            column.fieldType = ftFMTBcd;
            column.scale = static_cast<int>(field.decimals);
            // the display length counts the sign and the decimal point
            column.precision = length - (column.scale > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
            break;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: column.fieldType = ftFloat; break;
        // BIT(1) is read as a boolean, and wider BIT columns as 64-bit integers.
        case MYSQL_TYPE_BIT: column.fieldType = length == 1 ? ftBoolean : ftLargeint; break;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: column.fieldType = ftDate; break;
        case MYSQL_TYPE_TIME:
        case MYSQL_TYPE_TIME2: column.fieldType = ftTime; break;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_DATETIME2:
        case MYSQL_TYPE_TIMESTAMP:
        case MYSQL_TYPE_TIMESTAMP2: column.fieldType = ftDateTime; break;
        case MYSQL_TYPE_STRING:
            // A fixed-length column flagged as ENUM or SET is a string of varying length, not
            // padded text.
            column.fieldType = binary ? ftBytes : (field.flags & (ENUM_FLAG | SET_FLAG)) ? ftString : ftFixedChar;
            column.size = characters();
            break;
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_ENUM:
        case MYSQL_TYPE_SET:
            column.fieldType = binary ? ftVarBytes : ftString;
            column.size = characters();
            break;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        // The character set alone separates BLOB from TEXT, since both share these type codes.
        case MYSQL_TYPE_BLOB: column.fieldType = binary ? ftBlob : ftMemo; break;
        case MYSQL_TYPE_JSON: column.fieldType = ftMemo; break;
        case MYSQL_TYPE_GEOMETRY: column.fieldType = ftBlob; break;
        default: column.fieldType = ftMemo; break;  // NULL and unknown types: their text
    }

    // The name uses the same binary test, so VARBINARY and VARCHAR are told apart here as well.
    column.nativeType = TypeName(field.type, binary);
    if (isUnsigned) column.nativeType += " UNSIGNED";
    // A column is nullable whenever the server does not flag it NOT NULL.
    column.nullable = (field.flags & NOT_NULL_FLAG) == 0;
    // Only integer field types become ftAutoInc. A TINYINT(1) already mapped to ftBoolean, or an
    // unsigned BIGINT mapped to ftFMTBcd, keeps its type.
    if (autoIncrement &&
        (column.fieldType == ftSmallint || column.fieldType == ftInteger || column.fieldType == ftLargeint)) {
        column.autoIncrement = true;
        column.fieldType = ftAutoInc;
    }
    return column;
}

}  // namespace drivers::mysql
