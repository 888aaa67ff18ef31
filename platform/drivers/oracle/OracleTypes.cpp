/*
 * Maps a described Oracle column to the column information callers see and to how OracleResult
 * reads it: a fetch kind and a define buffer size. MapOracleColumn switches on the describe type
 * code. Numbers and text have their own helpers; time zones, intervals and row ids are read as
 * strings through AsText; unknown codes become memo text. The LOB kinds set no buffer size,
 * because OracleResult binds a locator for them instead.
 */
#include "OracleTypes.h"

#include <algorithm>

namespace drivers::oracle {

namespace {

// Describe codes of Oracle's internal types; timestamps and intervals come with either
// their internal or their external code depending on the client.
enum OracleType {
    kVarchar2 = 1,
    kNumber = 2,
    kLong = 8,
    kRowid = 11,
    kDate = 12,
    kRaw = 23,
    kLongRaw = 24,
    kChar = 96,
    kBinaryFloat = 100,
    kBinaryDouble = 101,
    kRowidDescriptor = 104,
    kClob = 112,
    kBlob = 113,
    kBfile = 114,
    kTimestamp = 180,
    kTimestampTz = 181,
    kIntervalYm = 182,
    kIntervalDs = 183,
    kTimestampExt = 187,
    kTimestampTzExt = 188,
    kIntervalYmExt = 189,
    kIntervalDsExt = 190,
    kUrowid = 208,
    kTimestampLtz = 231,
    kTimestampLtzExt = 232,
    kBoolean = 252,
};

constexpr int kUnscaled = -127;  // the scale of NUMBER without scale and of FLOAT
constexpr int kLargestInt64Digits = 18;
constexpr int kExactDoubleBits = 49;  // FLOAT(b) with b <= 49 has at most 15 digits
// A UTF-8 character can take up to 4 bytes.
constexpr size_t kUtf8BytesPerChar = 4;
constexpr size_t kNumberTextBytes = 130;
constexpr size_t kDateTimeTextBytes = 64;
constexpr size_t kLargestInlineBytes = 32767;
constexpr size_t kLongBytes = 16 * 1024 * 1024;

// For example, VARCHAR2(100 CHAR) with charSize 100 gives 100 × 4 + 1 = 401 bytes. The character
// count is at least 1 and the result at most 32767 × 4 + 1 bytes.
size_t TextBytes(const OracleColumnDescription& column) {
    const size_t chars = static_cast<size_t>(std::max({column.charSize, column.dataSize, 1}));
    return std::min(chars * kUtf8BytesPerChar, kLargestInlineBytes * kUtf8BytesPerChar) + 1;
}

// Traced cases: NUMBER(10,0) becomes ftLargeint of precision 10; NUMBER(5,-2) becomes precision 7,
// scale 0, so ftLargeint; NUMBER(20,0) becomes ftFMTBcd; an identity NUMBER(9,0) becomes
// ftAutoInc; FLOAT(49) becomes ftFloat; FLOAT(126) becomes ftFMTBcd.
void MapNumber(const OracleColumnDescription& column, OracleColumn& result) {
    ColumnInfo& info = result.info;
    result.fetch = OracleFetch::Number;
    result.bufferSize = kNumberTextBytes;
    int precision = column.precision;
    int scale = column.scale;
    if (scale == kUnscaled) {
        info.nativeType = precision > 0 ? "FLOAT(" + std::to_string(precision) + ")" : "NUMBER";
        if (precision > 0 && precision <= kExactDoubleBits) {
            info.fieldType = ftFloat;
        } else {
            // Any number of digits on either side of the point: precision 0 says unbounded.
            info.fieldType = ftFMTBcd;
        }
        return;
    }
    // The native type shows the declared precision and scale, before a negative scale is folded in
    // below.
    info.nativeType = "NUMBER(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    if (scale < 0) {
        // NUMBER(5,-2) holds whole numbers of up to 7 digits.
        precision -= scale;
        scale = 0;
    }
    // Any 18-digit whole number fits in int64_t; a 19-digit one may not.
    if (scale == 0 && precision >= 1 && precision <= kLargestInt64Digits) {
        info.fieldType = info.autoIncrement && precision <= 9 ? ftAutoInc : ftLargeint;
        info.precision = precision;
        return;
    }
    info.fieldType = ftFMTBcd;
    info.precision = precision;
    info.scale = scale;
}

// A charset form of 2 marks a national column. NCHAR still gets ftFixedChar like CHAR, and the
// size is in characters when the describe gives them, otherwise in bytes.
void MapText(const OracleColumnDescription& column, OracleColumn& result, bool fixed) {
    ColumnInfo& info = result.info;
    const bool national = column.charsetForm == 2;
    info.nativeType = std::string(national ? "N" : "") + (fixed ? "CHAR" : "VARCHAR2");
    info.fieldType = fixed ? ftFixedChar : (national ? ftWideString : ftString);
    info.size = column.charSize > 0 ? column.charSize : column.dataSize;
    result.bufferSize = TextBytes(column);
}

void AsText(OracleColumn& result, const char* nativeType, TFieldType type, int size, size_t bufferSize) {
    result.info.nativeType = nativeType;
    result.info.fieldType = type;
    result.info.size = size;
    result.fetch = OracleFetch::Text;
    result.bufferSize = bufferSize;
}

}  // namespace

OracleColumn MapOracleColumn(const OracleColumnDescription& column) {
    OracleColumn result;
    // Kept so ReadLob can read an NCLOB in its own character set form.
    result.charsetForm = column.charsetForm;
    ColumnInfo& info = result.info;
    info.name = column.name;
    info.nullable = column.nullable;
    info.autoIncrement = column.identity;

    switch (column.dataType) {
        case kNumber: MapNumber(column, result); break;
        case kVarchar2: MapText(column, result, false); break;
        case kChar: MapText(column, result, true); break;
        case kDate:
            info.nativeType = "DATE";
            info.fieldType = ftDateTime;
            result.fetch = OracleFetch::DateTime;
            result.bufferSize = kDateTimeTextBytes;
            break;
        case kTimestamp:
        case kTimestampExt:
        case kTimestampLtz:
        case kTimestampLtzExt:
            info.nativeType = column.dataType == kTimestamp || column.dataType == kTimestampExt
                                  ? "TIMESTAMP"
                                  : "TIMESTAMP WITH LOCAL TIME ZONE";
            info.fieldType = ftDateTime;
            result.fetch = OracleFetch::DateTime;
            result.bufferSize = kDateTimeTextBytes;
            break;
        case kTimestampTz:
        case kTimestampTzExt:
            // No field type keeps the zone; the text "2024-02-29 13:45:07.123456789 +01:00" does.
            AsText(result, "TIMESTAMP WITH TIME ZONE", ftString, 36, kDateTimeTextBytes);
            break;
        case kIntervalYm:
        case kIntervalYmExt: AsText(result, "INTERVAL YEAR TO MONTH", ftString, 32, kDateTimeTextBytes); break;
        case kIntervalDs:
        case kIntervalDsExt: AsText(result, "INTERVAL DAY TO SECOND", ftString, 32, kDateTimeTextBytes); break;
        case kRowid:
        // ROWIDs reuse the date/time buffer size.
        case kRowidDescriptor: AsText(result, "ROWID", ftString, 18, kDateTimeTextBytes); break;
        case kUrowid: AsText(result, "UROWID", ftString, 4000, 4001); break;
        case kBinaryFloat:
        case kBinaryDouble:
            info.nativeType = column.dataType == kBinaryFloat ? "BINARY_FLOAT" : "BINARY_DOUBLE";
            info.fieldType = ftFloat;
            result.fetch = OracleFetch::Double;
            // BINARY_FLOAT is also fetched as an 8-byte double.
            result.bufferSize = sizeof(double);
            break;
        case kBoolean:
            info.nativeType = "BOOLEAN";
            info.fieldType = ftBoolean;
            result.fetch = OracleFetch::Boolean;
            // 8 bytes hold the longest expected text, "FALSE".
            result.bufferSize = 8;
            break;
        case kRaw:
            info.nativeType = "RAW";
            info.fieldType = ftVarBytes;
            info.size = column.dataSize;
            result.fetch = OracleFetch::Raw;
            // At least one byte, even when the describe reports size 0.
            result.bufferSize = static_cast<size_t>(std::max(column.dataSize, 1));
            break;
        case kLong:
            info.nativeType = "LONG";
            info.fieldType = ftMemo;
            result.fetch = OracleFetch::LongText;
            // A longer LONG value marks truncation and makes Next throw.
            result.bufferSize = kLongBytes;
            break;
        case kLongRaw:
            info.nativeType = "LONG RAW";
            info.fieldType = ftBlob;
            result.fetch = OracleFetch::LongRaw;
            result.bufferSize = kLongBytes;
            break;
        case kClob:
            info.nativeType = column.charsetForm == 2 ? "NCLOB" : "CLOB";
            info.fieldType = column.charsetForm == 2 ? ftWideMemo : ftMemo;
            result.fetch = OracleFetch::CharLob;
            break;
        case kBlob:
            info.nativeType = "BLOB";
            info.fieldType = ftBlob;
            result.fetch = OracleFetch::BinaryLob;
            break;
        case kBfile:
            info.nativeType = "BFILE";
            info.fieldType = ftBlob;
            // BFILE is marked read-only; ReadLob opens it with OCI_FILE_READONLY.
            info.readOnly = true;
            result.fetch = OracleFetch::File;
            break;
        default:
            // Unknown types are fetched as text and named by their type code.
            AsText(result, "", ftMemo, 0, TextBytes(column));
            info.nativeType = "type " + std::to_string(column.dataType);
            break;
    }
    return result;
}

}  // namespace drivers::oracle
