#pragma once
#include <postgres_ext.h>

#include "drivers/Driver.h"

namespace drivers::postgresql {

// Built-in type OIDs the driver reads specially (fixed in every PostgreSQL release).
namespace pgtype {
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kChar = 18;
constexpr Oid kName = 19;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kOid = 26;
constexpr Oid kJson = 114;
constexpr Oid kXml = 142;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kBpchar = 1042;
constexpr Oid kVarchar = 1043;
constexpr Oid kDate = 1082;
constexpr Oid kTime = 1083;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestamptz = 1184;
constexpr Oid kNumeric = 1700;
constexpr Oid kUuid = 2950;
constexpr Oid kJsonb = 3802;
}  // namespace pgtype

// What the catalogue says about a result column that comes straight from a table.
struct PgColumnTraits {
    bool notNull = false;
    bool identityAlways = false;  // GENERATED ALWAYS AS IDENTITY
    bool autoIncrement = false;   // identity or a nextval() default (serial)
    bool generated = false;       // GENERATED ALWAYS AS (...) STORED
    std::string typeName;         // format_type(), e.g. "character varying(20)"
};

// The column of type `type` with modifier `typmod` as a dataset field: field type,
// size, precision and scale, with nullability and identity from `traits` when the
// column belongs to a table (nullptr for computed columns).
ColumnInfo DescribePgColumn(const std::string& name, Oid type, int typmod, const PgColumnTraits* traits);

}  // namespace drivers::postgresql
