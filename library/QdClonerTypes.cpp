#include "QdClonerTypes.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "QdTableInfo.h"

namespace {

// The name for each destination kind, in the order of the server kinds.
std::string Pick(TQdDatabaseType kind, const char* msSql, const char* oracle, const char* mySql, const char* sqlite,
                 const char* firebird, const char* postgreSql)
{
    switch (kind) {
    case dtMsSql: return msSql;
    case dtOracle: return oracle;
    case dtMySql: return mySql;
    case dtSQLite: return sqlite;
    case dtFirebirdd: return firebird;
    case dtPostgreSql: return postgreSql;
    default: return {};
    }
}

std::string UnboundedText(TQdDatabaseType kind)
{
    return Pick(kind, "nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text");
}

std::string UnboundedBinary(TQdDatabaseType kind)
{
    return Pick(kind, "varbinary(max)", "blob", "longblob", "blob", "blob", "bytea");
}

// The destination's text type with a length, and the most characters it takes.
struct BoundedText {
    std::string name;
    int32_t maxLength;
    bool countsBytes;  // Oracle's VARCHAR2 counts bytes unless the length says CHAR
};

BoundedText BoundedTextType(TQdDatabaseType kind, bool national)
{
    switch (kind) {
    case dtMsSql: return national ? BoundedText{"nvarchar", 4000, false} : BoundedText{"varchar", 8000, false};
    case dtOracle: return national ? BoundedText{"nvarchar2", 2000, false} : BoundedText{"varchar2", 4000, true};
    case dtMySql: return {"varchar", 16383, false};  // 65,535 bytes of utf8mb4
    case dtFirebirdd: return {"varchar", 8191, false};  // 32,765 bytes of UTF8
    // Neither limits what the type holds in practice; a length beyond this is a
    // catalogue's mark for unbounded text (MySQL's LONGTEXT, for one).
    case dtSQLite: return {"varchar", 10485760, false};
    case dtPostgreSql: return {"character varying", 10485760, false};
    default: return {"", 0, false};
    }
}

struct ColumnType {
    std::string text;
    int32_t boundedChars = 0;  // the length of a bounded text type, 0 for any other type
};

// The bounded type for a length it can take; otherwise (no length, a length the
// catalogue uses to mean unbounded, or one beyond the bounded type) the unbounded type.
ColumnType TextColumn(TQdDatabaseType kind, bool national, int32_t length)
{
    const BoundedText bounded = BoundedTextType(kind, national);
    if (bounded.name.empty())
        return {};
    if (length <= 0 || length > bounded.maxLength)
        return {UnboundedText(kind), 0};
    const std::string size = std::to_string(length) + (bounded.countsBytes ? " char" : "");
    return {bounded.name + "(" + size + ")", length};
}

std::string Decimal(const std::string& name, int32_t precision, int32_t scale)
{
    return name + "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

// decimal(p,s) within the destination's largest precision. An unknown precision
// (unconstrained numbers) takes the largest one, with `unknownScale` places when the
// scale is unknown too. A precision beyond the largest keeps its scale: values too
// large then fail loudly instead of being rounded.
std::string BoundedDecimal(int32_t precision, int32_t scale, int32_t maxPrecision, int32_t unknownScale,
                           int32_t maxScale)
{
    if (precision <= 0) {
        precision = maxPrecision;
        if (scale <= 0)
            scale = unknownScale;
    }
    precision = std::min(precision, maxPrecision);
    scale = std::min({scale, maxScale, precision});
    return Decimal("decimal", precision, scale);
}

std::string ExactNumber(TQdDatabaseType kind, const TQdFieldInfo& field)
{
    int32_t precision = field.Precision;
    int32_t scale = field.Scale;
    if (field.DataType == ftCurrency && precision <= 0) {
        precision = 19;  // a 64-bit integer count of ten-thousandths
        scale = 4;
    }
    if (scale < 0) {
        // NUMBER(5,-2) holds whole numbers of seven digits.
        if (precision > 0)
            precision -= scale;
        scale = 0;
    }
    if (precision > 0 && scale > precision)
        precision = scale;

    switch (kind) {
    case dtPostgreSql: return precision > 0 ? Decimal("numeric", std::min(precision, 1000), scale) : "numeric";
    case dtOracle: return precision > 0 ? Decimal("decimal", std::min(precision, 38), std::min(scale, 38)) : "number";
    case dtMsSql: return BoundedDecimal(precision, scale, 38, 10, 38);
    case dtMySql: return BoundedDecimal(precision, scale, 65, 30, 30);
    case dtFirebirdd: return BoundedDecimal(precision, scale, 18, 4, 18);
    // SQLite keeps numbers as 64-bit integers or doubles: exact up to 15 digits. Longer
    // ones stay exact only as text.
    case dtSQLite: return precision > 0 && precision <= 15 ? Decimal("decimal", precision, scale) : "text";
    default: return {};
    }
}

// Whether the source column's type name says its values fit 32 bits. Unknown names do
// not: a wider identity holds them all.
bool HoldsOnly32Bits(const TQdFieldInfo& field)
{
    // Every SQLite integer is 64 bits wide; MySQL's catalogue names INT UNSIGNED "int".
    if (field.FieldDbType == dtSQLite)
        return false;
    static const std::set<std::string> narrowTypes = {"smallint", "int2", "smallserial", "serial2", "tinyint",
                                                      "mediumint"};
    static const std::set<std::string> signedIntTypes = {"int", "integer", "int4", "serial", "serial4"};
    if (narrowTypes.count(field.FieldType))
        return true;
    if (signedIntTypes.count(field.FieldType))
        return field.FieldDbType != dtMySql;
    // Oracle keeps identities in NUMBER(p); nine digits fit 32 bits.
    return field.FieldType == "number" && field.Precision >= 1 && field.Precision <= 9;
}

ColumnType ColumnTypeOf(TQdDatabaseType kind, const TQdFieldInfo& field)
{
    switch (field.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return TextColumn(kind, field.DataType == ftWideString, field.Length);
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return {ExactNumber(kind, field)};
    case ftAutoInc:
        if (HoldsOnly32Bits(field))
            return {Pick(kind, "int identity", "number(19) generated by default as identity", "int auto_increment",
                         "integer", "int", "bigserial")};
        break;
    default: break;
    }
    return {ClonedTypeName(kind, field.DataType)};
}

// MySQL and Firebird refuse a table whose row could exceed 65,535 bytes; bounded text
// counts four bytes per character there (utf8mb4, UTF8) and two for its length. The
// widest bounded text columns move to the unbounded type, stored outside the row,
// until the row fits.
void FitRowSize(TQdDatabaseType kind, std::vector<ColumnType>& columns)
{
    constexpr int64_t kMaxRowBytes = 65535;
    constexpr int64_t kOtherColumnBytes = 32;  // room for any other column (decimal(65,30) takes 30)
    const auto rowBytes = [&columns] {
        int64_t bytes = 0;
        for (const ColumnType& column : columns)
            bytes += column.boundedChars > 0 ? 4 * int64_t{column.boundedChars} + 2 : kOtherColumnBytes;
        return bytes;
    };
    while (rowBytes() > kMaxRowBytes) {
        const auto widest = std::max_element(columns.begin(), columns.end(), [](const auto& a, const auto& b) {
            return a.boundedChars < b.boundedChars;
        });
        if (widest == columns.end() || widest->boundedChars == 0)
            return;
        *widest = {UnboundedText(kind), 0};
    }
}

}  // namespace

std::string ClonedTypeName(TQdDatabaseType kind, TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar: return BoundedTextType(kind, false).name;
    case ftWideString: return BoundedTextType(kind, true).name;
    case ftSmallint:
    case ftInteger:
    case ftWord: return Pick(kind, "int", "numeric", "int", "integer", "int", "bigint");
    case ftLargeint: return Pick(kind, "bigint", "number(19)", "bigint", "integer", "bigint", "bigint");
    case ftBoolean: return Pick(kind, "bit", "numeric", "tinyint(1)", "integer", "boolean", "boolean");
    case ftFloat:
        return Pick(kind, "float(53)", "binary_double", "double", "real", "double precision", "double precision");
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return Pick(kind, "decimal", "decimal", "decimal", "decimal", "decimal", "numeric");
    case ftDate: return Pick(kind, "date", "date", "date", "date", "date", "date");
    // Oracle has no time-of-day type: the time's text ("13:45:07.123456") holds it.
    case ftTime: return Pick(kind, "time(6)", "varchar2(15 char)", "time(6)", "time", "time", "time");
    case ftDateTime:
    case ftTimeStamp:
        return Pick(kind, "datetime2(6)", "timestamp", "datetime(6)", "datetime", "timestamp", "timestamp");
    // Bounded binary columns hold at most 65,535 bytes on any source.
    case ftBytes:
    case ftVarBytes: return Pick(kind, "varbinary(max)", "blob", "blob", "blob", "blob", "bytea");
    case ftBlob:
    case ftOraBlob:
    case ftGraphic: return UnboundedBinary(kind);
    case ftAutoInc:
        return Pick(kind, "bigint identity", "number(19) generated by default as identity", "bigint auto_increment",
                    "integer", "bigint", "bigserial");
    case ftGuid: return Pick(kind, "uniqueidentifier", "char(36)", "char(36)", "text", "char(36)", "uuid");
    // Memos, and values of any type not named here, as text without a bound.
    default: return UnboundedText(kind);
    }
}

std::string ClonedColumnType(TQdDatabaseType kind, const TQdFieldInfo& field)
{
    return ColumnTypeOf(kind, field).text;
}

std::vector<std::string> ClonedColumnTypes(TQdDatabaseType kind, const TQdFieldInfos& fields)
{
    std::vector<ColumnType> columns;
    for (int i = 0; i < fields.Count(); ++i) {
        columns.push_back(ColumnTypeOf(kind, fields[i]));
        // A GUID's 36 characters count like bounded text where it is char(36).
        if (fields[i].DataType == ftGuid && (kind == dtMySql || kind == dtFirebirdd))
            columns.back().boundedChars = 36;
    }
    if (kind == dtMySql || kind == dtFirebirdd)
        FitRowSize(kind, columns);
    std::vector<std::string> types;
    for (ColumnType& column : columns)
        types.push_back(std::move(column.text));
    return types;
}
