/*
 * Turns DB-Library's description of a result column into the driver's ColumnInfo. MapTdsColumn
 * copies the name, the lowercased declaration and the null and identity flags, then picks the
 * field type from the client type. The character and binary families go to MapCharacter and
 * MapBinary, which look at the finer server type and, through IsMax, at whether the column is
 * bounded. Text and Exact only fill the fields their family sets.
 */
#include "TdsTypes.h"
#include "data/TextScan.h"

#include <sybdb.h>

#include <cctype>

namespace drivers::freetds {

namespace {

// Wire types of TDS 7 that sybdb.h does not name.
enum TdsWireType {
    kUniqueIdentifier = 36,
    kVariant = 98,
    kBigVarBinary = 165,
    kBigVarChar = 167,
    kBigBinary = 173,
    kBigChar = 175,
    kNVarChar = 231,
    kNChar = 239,
    kUserDefined = 240,
    kXml = 241,
};

// Values longer than a page are "max" types (varchar(max), varbinary(max), ...).
constexpr int kLargestBoundedLength = 8000;

// Max means no positive length, more than 8000 bytes, or a declaration containing the uppercase
// text "(MAX)"; varchar(8000) stays bounded.
bool IsMax(const TdsColumnDescription& column) {
    return column.serverMaxLength <= 0 || column.serverMaxLength > kLargestBoundedLength ||
           column.declaration.find("(MAX)") != std::string::npos;
}

// An unbounded column gets size 0; a bounded one keeps charsOnServer as its size.
void Text(ColumnInfo& info, TFieldType bounded, TFieldType unbounded, int charsOnServer, bool max) {
    info.fieldType = max ? unbounded : bounded;
    info.size = max ? 0 : charsOnServer;
}

void MapCharacter(const TdsColumnDescription& column, ColumnInfo& info) {
    const bool max = IsMax(column);
    switch (column.serverType) {
        case kBigChar:
        case SYBCHAR: Text(info, ftFixedChar, ftMemo, column.serverMaxLength, max); return;
        // Wide types store two bytes a character, so the byte length is halved: nvarchar(50)
        // arrives with serverMaxLength 100 and gets size 50.
        case kNChar: Text(info, ftFixedChar, ftWideMemo, column.serverMaxLength / 2, max); return;
        case kNVarChar:
        case SYBNVARCHAR: Text(info, ftWideString, ftWideMemo, column.serverMaxLength / 2, max); return;
        case SYBTEXT: Text(info, ftMemo, ftMemo, 0, true); return;
        case SYBNTEXT:
        case kXml: Text(info, ftWideMemo, ftWideMemo, 0, true); return;
        // Reached for every client type MapTdsColumn does not name, so any other type becomes text
        // sized by its byte length.
        default: Text(info, ftString, ftMemo, column.serverMaxLength, max); return;
    }
}

void MapBinary(const TdsColumnDescription& column, ColumnInfo& info) {
    const bool max = IsMax(column);
    switch (column.serverType) {
        case kBigBinary:
        case SYBBINARY: info.fieldType = max ? ftBlob : ftBytes; break;
        case SYBIMAGE:
        case kUserDefined: info.fieldType = ftBlob; break;
        default: info.fieldType = max ? ftBlob : ftVarBytes; break;
    }
    // A blob carries size 0; fixed and variable byte fields keep the server's byte length.
    info.size = info.fieldType == ftBlob ? 0 : column.serverMaxLength;
}

void Exact(ColumnInfo& info, TFieldType type, int precision, int scale) {
    info.fieldType = type;
    info.precision = precision;
    info.scale = scale;
}

}  // namespace

ColumnInfo MapTdsColumn(const TdsColumnDescription& column) {
    ColumnInfo info;
    info.name = column.name;
    info.nativeType = textscan::LowerAscii(column.declaration);
    info.nullable = column.nullable;
    info.autoIncrement = column.identity;
    info.readOnly = column.identity;

    switch (column.clientType) {
        case SYBBIT:
        case SYBBITN: info.fieldType = ftBoolean; break;
        case SYBINT1:
        case SYBINT2: info.fieldType = ftSmallint; break;
        // Only a four-byte integer identity becomes ftAutoInc; a bigint identity stays ftLargeint
        // with the flags set above.
        case SYBINT4: info.fieldType = column.identity ? ftAutoInc : ftInteger; break;
        case SYBINT8: info.fieldType = ftLargeint; break;
        case SYBREAL:
        case SYBFLT8: info.fieldType = ftFloat; break;
        case SYBMONEY: Exact(info, ftCurrency, 19, 4); break;
        case SYBMONEY4: Exact(info, ftCurrency, 10, 4); break;
        case SYBDECIMAL:
        case SYBNUMERIC: Exact(info, ftFMTBcd, column.precision, column.scale); break;
        case SYBDATETIME:
        case SYBDATETIME4:
        case SYBMSDATETIME2: info.fieldType = ftDateTime; break;
        case SYBMSDATE: info.fieldType = ftDate; break;
        case SYBMSTIME: info.fieldType = ftTime; break;
        case SYBMSDATETIMEOFFSET:
            // No field type keeps the offset; its text "2024-02-29 14:45:07.1234567 +01:00" does.
            info.fieldType = ftString;
            // 34 is that text's length: 10 for the date, a space, 16 for the time with seven
            // fraction digits, a space and 6 for the offset.
            info.size = 34;
            break;
        case kUniqueIdentifier:
            info.fieldType = ftGuid;
            // 32 hex digits and four dashes.
            info.size = 36;
            break;
        case SYBBINARY:
        case SYBVARBINARY:
        case SYBIMAGE: MapBinary(column, info); break;
        case kVariant: info.fieldType = ftWideMemo; break;
        default: MapCharacter(column, info); break;
    }
    // An empty declaration still yields a native type name, built from the wire type number.
    if (info.nativeType.empty()) info.nativeType = "type " + std::to_string(column.serverType);
    return info;
}

}  // namespace drivers::freetds
