/*
 * Maps the server's description of a column or value onto the driver's column info and onto SQL
 * type text. DescribeColumn reads one XSQLVAR and splits its null flag from its type. For a type
 * it cannot decode, it rewrites the XSQLVAR itself so values arrive as UTF8 text, which only
 * affects buffers laid out from that XSQLVAR after the call. DeclaredType goes the other way and
 * gives declaration text only where every part is known exactly.
 */
#include "FirebirdTypes.h"

#include <string>

namespace drivers::firebird {

namespace {

// Text lengths are described in bytes; field sizes count characters.
int BytesPerCharacter(int charset) {
    // Turns byte lengths into character counts; any other set, NONE and OCTETS among them, counts
    // one byte per character.
    switch (charset) {
        case 3: return 3;  // UNICODE_FSS
        case kCharsetUtf8: return 4;
        default: return 1;
    }
}

// The digits an integer of the storage type holds: what a scaled column can hold,
// whatever precision it was declared with.
int StoragePrecision(int sqltype) {
    // Example: a SQL_LONG column at scale -2 reports precision 9, so NUMERIC(9,2), whatever digits
    // it was declared with.
    switch (sqltype) {
        case SQL_SHORT: return 4;
        case SQL_LONG: return 9;
        default: return 18;
    }
}

// Times and timestamps count ten-thousandths of a second (ISC_TIME_SECONDS_PRECISION).
constexpr int kFractionDigits = 4;

// Room for the text of any value of a type this client does not know (INT128,
// DECFLOAT, times with zone).
constexpr short kConvertedTextBytes = 128;

}  // namespace

ColumnInfo DescribeColumn(XSQLVAR& var) {
    ColumnInfo column;
    column.name.assign(var.aliasname, var.aliasname_length);
    // The low bit of sqltype flags a nullable column; it is masked off before the type is matched.
    column.nullable = (var.sqltype & 1) != 0;
    const int type = var.sqltype & ~1;
    // The character set id of text sits in the low byte of sqlsubtype.
    const int charset = var.sqlsubtype & 0xFF;

    switch (type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A negative scale marks an exact decimal stored in an integer of any of the three
            // widths; the subtype picks DECIMAL or NUMERIC for the native type text.
            if (var.sqlscale < 0) {
                column.fieldType = ftFMTBcd;
                column.precision = StoragePrecision(type);
                column.scale = -var.sqlscale;
                column.nativeType = std::string(var.sqlsubtype == 2 ? "DECIMAL(" : "NUMERIC(") +
                                    std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
            } else if (type == SQL_SHORT) {
                column.fieldType = ftSmallint;
                column.nativeType = "SMALLINT";
            } else if (type == SQL_LONG) {
                column.fieldType = ftInteger;
                column.nativeType = "INTEGER";
            } else {
                column.fieldType = ftLargeint;
                column.nativeType = "BIGINT";
            }
            break;
        case SQL_FLOAT:
            column.fieldType = ftFloat;
            column.nativeType = "FLOAT";
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            column.fieldType = ftFloat;
            column.nativeType = "DOUBLE PRECISION";
            break;
        case SQL_TEXT:
        case SQL_VARYING: {
            const bool fixed = type == SQL_TEXT;
            if (charset == kCharsetOctets) {
                column.fieldType = fixed ? ftBytes : ftVarBytes;
                column.size = var.sqllen;
            } else {
                column.fieldType = fixed ? ftFixedChar : ftString;
                // sqllen counts bytes: a UTF8 VARCHAR described with 40 bytes gives size 10 and
                // VARCHAR(10), while an OCTETS column keeps its byte count.
                column.size = var.sqllen / BytesPerCharacter(charset);
            }
            column.nativeType = std::string(fixed ? "CHAR(" : "VARCHAR(") + std::to_string(column.size) + ")";
            break;
        }
        case SQL_TYPE_DATE:
            column.fieldType = ftDate;
            column.nativeType = "DATE";
            break;
        case SQL_TYPE_TIME:
            column.fieldType = ftTime;
            column.nativeType = "TIME";
            column.fractionDigits = kFractionDigits;
            break;
        case SQL_TIMESTAMP:
            column.fieldType = ftDateTime;
            column.nativeType = "TIMESTAMP";
            column.fractionDigits = kFractionDigits;
            break;
        case SQL_BOOLEAN:
            column.fieldType = ftBoolean;
            column.nativeType = "BOOLEAN";
            break;
        case SQL_BLOB:
            // Only a text blob becomes a memo; every other subtype is read as binary.
            column.fieldType = var.sqlsubtype == isc_blob_text ? ftMemo : ftBlob;
            column.nativeType = "BLOB SUB_TYPE " + std::to_string(var.sqlsubtype);
            break;
        case SQL_ARRAY:
            throw DriverError("Column \"" + column.name + "\" is an ARRAY, which cannot be read as one value");
        default:
            column.nativeType = "type " + std::to_string(type);
            // The XSQLVAR becomes a nullable UTF8 VARYING of 128 bytes for the server to convert
            // into, giving a size of 128 / 4 = 32 characters; the original type number stays in
            // the native type text.
            var.sqltype = SQL_VARYING | 1;
            var.sqlsubtype = kCharsetUtf8;
            var.sqlscale = 0;
            var.sqllen = kConvertedTextBytes;
            column.fieldType = ftString;
            column.size = kConvertedTextBytes / BytesPerCharacter(kCharsetUtf8);
            break;
    }
    return column;
}

std::optional<std::string> DeclaredType(short type, short subtype, short scale, short length) {
    auto charsetName = [](int charset) -> std::optional<std::string> {
        switch (charset) {
            case kCharsetNone: return "NONE";
            case kCharsetOctets: return "OCTETS";
            case kCharsetUtf8: return "UTF8";
            default: return std::nullopt;
        }
    };
    // Scale 0 keeps the integer name, a negative scale becomes NUMERIC at storage precision
    // (SQL_INT64 at -3 gives NUMERIC(18,3)), and a positive scale gives nothing.
    auto scaled = [&](const char* integer) -> std::optional<std::string> {
        if (scale == 0) return integer;
        if (scale > 0) return std::nullopt;
        return "NUMERIC(" + std::to_string(StoragePrecision(type)) + "," + std::to_string(-scale) + ")";
    };
    switch (type) {
        case SQL_SHORT: return scaled("SMALLINT");
        case SQL_LONG: return scaled("INTEGER");
        case SQL_INT64: return scaled("BIGINT");
        case SQL_FLOAT: return "FLOAT";
        case SQL_DOUBLE: return "DOUBLE PRECISION";
        case SQL_TYPE_DATE: return "DATE";
        case SQL_TYPE_TIME: return "TIME";
        case SQL_TIMESTAMP: return "TIMESTAMP";
        case SQL_BOOLEAN: return "BOOLEAN";
        case SQL_TEXT:
        case SQL_VARYING: {
            const int charset = subtype & 0xFF;
            const std::optional<std::string> name = charsetName(charset);
            const int width = BytesPerCharacter(charset);
            // The byte length must split into whole characters: UTF8 with length 40 gives
            // VARCHAR(10) CHARACTER SET UTF8, with length 42 nothing.
            if (!name || length <= 0 || length % width != 0) return std::nullopt;
            return std::string(type == SQL_TEXT ? "CHAR(" : "VARCHAR(") + std::to_string(length / width) +
                   ") CHARACTER SET " + *name;
        }
        case SQL_BLOB: {
            // An untyped blob needs no character set; a text blob takes its set from `scale`, and
            // any other subtype or unknown set gives nothing.
            if (subtype == isc_blob_untyped) return "BLOB SUB_TYPE BINARY";
            const std::optional<std::string> name = charsetName(scale);
            if (subtype != isc_blob_text || !name) return std::nullopt;
            return "BLOB SUB_TYPE TEXT CHARACTER SET " + *name;
        }
        default: return std::nullopt;
    }
}

}  // namespace drivers::firebird
