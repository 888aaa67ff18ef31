/*
 * Maps a result column's PostgreSQL type OID and type modifier to a dataset ColumnInfo.
 * DescribePgColumn picks the field type from the OID, reading the modifier through
 * SetNumericPrecision or DeclaredLength. It then names the native type from BuiltInTypeName,
 * falling back to a numbered name. Last, when the catalogue has traits for a table column, it
 * overrides the name and sets nullability, read-only and auto-increment. The helpers keep no
 * state.
 */
#include "PgTypes.h"

#include <string>

namespace drivers::postgresql {

namespace {

// VARHDRSZ: the server adds 4 to the declared length of character types and numerics.
constexpr int kTypmodOffset = 4;

// Precision sits in the high 16 bits of the modifier less the offset, and scale in its low 11
// bits.
void SetNumericPrecision(int typmod, ColumnInfo& column) {
    if (typmod < kTypmodOffset) return;  // unconstrained numeric: any precision
    int precision = ((typmod - kTypmodOffset) >> 16) & 0xffff;
    // Worked example: numeric(10,2) has typmod (10 << 16 | 2) + 4, giving precision 10. The low
    // bits are 2; 2 ^ 1024 = 1026, and 1026 - 1024 = 2. A scale of -1 is stored as 2047; 2047 ^
    // 1024 = 1023, and 1023 - 1024 = -1.
    int scale = (((typmod - kTypmodOffset) & 0x7ff) ^ 1024) - 1024;  // 11-bit signed
    if (scale < 0) {
        // numeric(3,-1) holds 9990: the rounded-away places are digits before the point
        precision -= scale;
        scale = 0;
    }
    column.precision = precision;
    column.scale = scale;
}

// Any modifier below the offset, such as a varchar with no length, gives 0. Callers read 0 as
// unbounded and choose ftMemo; varchar(20) has typmod 24 and gives 20.
int DeclaredLength(int typmod) { return typmod >= kTypmodOffset ? typmod - kTypmodOffset : 0; }

// Gives the SQL spelling for the OIDs listed here, and nullptr for any other, so the caller must
// supply a fallback.
const char* BuiltInTypeName(Oid type) {
    switch (type) {
        case pgtype::kBool: return "boolean";
        case pgtype::kBytea: return "bytea";
        case pgtype::kChar: return "\"char\"";
        case pgtype::kName: return "name";
        case pgtype::kInt8: return "bigint";
        case pgtype::kInt2: return "smallint";
        case pgtype::kInt4: return "integer";
        case pgtype::kText: return "text";
        case pgtype::kOid: return "oid";
        case pgtype::kJson: return "json";
        case pgtype::kXml: return "xml";
        case pgtype::kFloat4: return "real";
        case pgtype::kFloat8: return "double precision";
        case pgtype::kBpchar: return "character";
        case pgtype::kVarchar: return "character varying";
        case pgtype::kDate: return "date";
        case pgtype::kTime: return "time without time zone";
        case pgtype::kTimestamp: return "timestamp without time zone";
        case pgtype::kTimestamptz: return "timestamp with time zone";
        case pgtype::kNumeric: return "numeric";
        case pgtype::kUuid: return "uuid";
        case pgtype::kJsonb: return "jsonb";
        default: return nullptr;
    }
}

}  // namespace

// With traits null, nullable, readOnly and autoIncrement stay at ColumnInfo's defaults.
ColumnInfo DescribePgColumn(const std::string& name, Oid type, int typmod, const PgColumnTraits* traits) {
    ColumnInfo column;
    column.name = name;
    switch (type) {
        case pgtype::kBool: column.fieldType = ftBoolean; break;
        case pgtype::kInt2: column.fieldType = ftSmallint; break;
        case pgtype::kInt4: column.fieldType = ftInteger; break;
        case pgtype::kInt8:
        case pgtype::kOid:  // unsigned 32-bit: beyond ftInteger
            column.fieldType = ftLargeint;
            break;
        case pgtype::kFloat4:
        case pgtype::kFloat8: column.fieldType = ftFloat; break;
        case pgtype::kNumeric:
            column.fieldType = ftFMTBcd;
            SetNumericPrecision(typmod, column);
            break;
        case pgtype::kVarchar:
            column.size = DeclaredLength(typmod);
            column.fieldType = column.size > 0 ? ftString : ftMemo;
            break;
        case pgtype::kBpchar:
            column.size = DeclaredLength(typmod);
            column.fieldType = column.size > 0 ? ftFixedChar : ftMemo;
            break;
        case pgtype::kChar:
            column.fieldType = ftFixedChar;
            column.size = 1;
            break;
        case pgtype::kName:
            column.fieldType = ftString;
            column.size = 63;  // NAMEDATALEN - 1
            break;
        case pgtype::kBytea: column.fieldType = ftBlob; break;
        case pgtype::kDate: column.fieldType = ftDate; break;
        case pgtype::kTime: column.fieldType = ftTime; break;
        case pgtype::kTimestamp:
        case pgtype::kTimestamptz: column.fieldType = ftDateTime; break;
        case pgtype::kUuid:
            column.fieldType = ftGuid;
            column.size = 36;
            break;
        default:
            // text, json, jsonb, xml, arrays, intervals, enums, ...: their text form,
            // which has no bound
            column.fieldType = ftMemo;
            break;
    }

    const char* builtIn = BuiltInTypeName(type);
    // An unlisted OID such as 600 is named "type 600". A non-empty catalogue type name replaces
    // either form.
    column.nativeType = builtIn ? builtIn : "type " + std::to_string(type);
    if (traits) {
        if (!traits->typeName.empty()) column.nativeType = traits->typeName;
        column.nullable = !traits->notNull;
        // Only identity ALWAYS and generated columns become read-only; identity BY DEFAULT stays
        // writable.
        column.readOnly = traits->identityAlways || traits->generated;
        bool integral =
            column.fieldType == ftSmallint || column.fieldType == ftInteger || column.fieldType == ftLargeint;
        // A sequence-fed default on a numeric or text column sets nothing. Only integral columns
        // turn into ftAutoInc.
        if (traits->autoIncrement && integral) {
            column.autoIncrement = true;
            column.fieldType = ftAutoInc;
        }
    }
    return column;
}

}  // namespace drivers::postgresql
