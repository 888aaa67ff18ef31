#include "QdClonerTypes.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "QdServerKind.h"
#include "QdTableInfo.h"

namespace {

const TQdServerKind::Cloner& ClonerOf(TQdDatabaseType kind) { return ServerKindOf(kind).cloner; }

std::string Name(std::string_view name) { return std::string(name); }

struct ColumnType {
    std::string text;
    int32_t boundedChars = 0;  // the length of a bounded text type, 0 for any other type
};

// The bounded type for a length it can take; otherwise (no length, a length the
// catalogue uses to mean unbounded, or one beyond the bounded type) the unbounded type.
ColumnType TextColumn(TQdDatabaseType kind, bool national, int32_t length) {
    const TQdServerKind::Cloner& cloner = ClonerOf(kind);
    const TQdTextType& bounded = national ? cloner.nationalText : cloner.text;
    if (!cloner.makesTables) return {};
    if (length <= 0 || length > bounded.maxLength) return {Name(cloner.unboundedText), 0};
    const std::string size = std::to_string(length) + (bounded.lengthInBytes ? " char" : "");
    return {Name(bounded.name) + "(" + size + ")", length};
}

std::string Decimal(std::string_view name, int32_t precision, int32_t scale) {
    return Name(name) + "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

// decimal(p,s) within the destination's bounds (TQdExactNumbers says what becomes of an
// unknown precision and of one beyond the largest).
std::string BoundedDecimal(const TQdExactNumbers& numbers, int32_t precision, int32_t scale) {
    if (precision <= 0) {
        if (!numbers.unconstrained.empty()) return Name(numbers.unconstrained);
        precision = numbers.maxPrecision;
        if (scale <= 0) scale = numbers.unknownScale;
    }
    if (precision > numbers.maxPrecision) {
        if (!numbers.beyondMax.empty()) return Name(numbers.beyondMax);
        precision = numbers.maxPrecision;
    }
    scale = std::min({scale, numbers.maxScale, precision});
    return Decimal(numbers.name, precision, scale);
}

std::string ExactNumber(TQdDatabaseType kind, const TQdFieldInfo& field) {
    int32_t precision = field.Precision;
    int32_t scale = field.Scale;
    if (field.DataType == ftCurrency && precision <= 0) {
        precision = 19;  // a 64-bit integer count of ten-thousandths
        scale = 4;
    }
    if (scale < 0) {
        // NUMBER(5,-2) holds whole numbers of seven digits.
        if (precision > 0) precision -= scale;
        scale = 0;
    }
    if (precision > 0 && scale > precision) precision = scale;
    const TQdServerKind::Cloner& cloner = ClonerOf(kind);
    return cloner.makesTables ? BoundedDecimal(cloner.exactNumbers, precision, scale) : std::string();
}

// Whether the source column's type name says its values fit 32 bits. Unknown names do
// not: a wider identity holds them all.
bool HoldsOnly32Bits(const TQdFieldInfo& field) {
    const TQdServerKind::SourceTypes& source = ServerKindOf(field.FieldDbType).sourceTypes;
    if (source.everyIntegerIs64Bits) return false;
    static const std::set<std::string> narrowTypes = {"smallint", "int2",    "smallserial",
                                                      "serial2",  "tinyint", "mediumint"};
    static const std::set<std::string> signedIntTypes = {"int", "integer", "int4", "serial", "serial4"};
    if (narrowTypes.count(field.FieldType)) return true;
    if (signedIntTypes.count(field.FieldType)) return !source.intNameCoversUnsigned;
    // Oracle keeps identities in NUMBER(p); nine digits fit 32 bits.
    return field.FieldType == "number" && field.Precision >= 1 && field.Precision <= 9;
}

ColumnType ColumnTypeOf(TQdDatabaseType kind, const TQdFieldInfo& field) {
    switch (field.DataType) {
        case ftString:
        case ftFixedChar:
        case ftWideString: return TextColumn(kind, field.DataType == ftWideString, field.Length);
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: return {ExactNumber(kind, field)};
        case ftAutoInc:
            if (HoldsOnly32Bits(field)) return {Name(ClonerOf(kind).identity32)};
            break;
        default: break;
    }
    return {ClonedTypeName(kind, field.DataType)};
}

// MySQL and Firebird refuse a table whose row could exceed what a row takes (65,535
// bytes); bounded text counts four bytes per character there (utf8mb4, UTF8) and two
// for its length. The widest bounded text columns move to the unbounded type, stored
// outside the row, until the row fits.
void FitRowSize(TQdDatabaseType kind, std::vector<ColumnType>& columns) {
    const int64_t maxRowBytes = ClonerOf(kind).maxRowBytes;
    constexpr int64_t kOtherColumnBytes = 32;  // room for any other column (decimal(65,30) takes 30)
    const auto rowBytes = [&columns] {
        int64_t bytes = 0;
        for (const ColumnType& column : columns)
            bytes += column.boundedChars > 0 ? 4 * int64_t{column.boundedChars} + 2 : kOtherColumnBytes;
        return bytes;
    };
    while (rowBytes() > maxRowBytes) {
        const auto widest = std::max_element(columns.begin(), columns.end(), [](const auto& a, const auto& b) {
            return a.boundedChars < b.boundedChars;
        });
        if (widest == columns.end() || widest->boundedChars == 0) return;
        *widest = {Name(ClonerOf(kind).unboundedText), 0};
    }
}

}  // namespace

std::string ClonedTypeName(TQdDatabaseType kind, TFieldType type) {
    const TQdServerKind::Cloner& cloner = ClonerOf(kind);
    if (!cloner.makesTables) return {};
    switch (type) {
        case ftString:
        case ftFixedChar: return Name(cloner.text.name);
        case ftWideString: return Name(cloner.nationalText.name);
        case ftSmallint:
        case ftInteger:
        case ftWord: return Name(cloner.integer);
        case ftLargeint: return Name(cloner.largeInteger);
        case ftBoolean: return Name(cloner.boolean);
        case ftFloat: return Name(cloner.floating);
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: return Name(cloner.exactNumber);
        case ftDate: return Name(cloner.date);
        case ftTime: return Name(cloner.time);
        case ftDateTime:
        case ftTimeStamp: return Name(cloner.dateTime);
        case ftBytes:
        case ftVarBytes: return Name(cloner.boundedBinary);
        case ftBlob:
        case ftOraBlob:
        case ftGraphic: return Name(cloner.unboundedBinary);
        case ftAutoInc: return Name(cloner.identity);
        case ftGuid: return Name(cloner.guid);
        // Memos, and values of any type not named here, as text without a bound.
        default: return Name(cloner.unboundedText);
    }
}

std::string ClonedColumnType(TQdDatabaseType kind, const TQdFieldInfo& field) { return ColumnTypeOf(kind, field).text; }

std::vector<std::string> ClonedColumnTypes(TQdDatabaseType kind, const TQdFieldInfos& fields) {
    const TQdServerKind::Cloner& cloner = ClonerOf(kind);
    std::vector<ColumnType> columns;
    for (int i = 0; i < fields.Count(); ++i) {
        columns.push_back(ColumnTypeOf(kind, fields[i]));
        // A GUID's characters count like bounded text where its type is text.
        if (fields[i].DataType == ftGuid) columns.back().boundedChars = cloner.guidTextLength;
    }
    if (cloner.maxRowBytes > 0) FitRowSize(kind, columns);
    std::vector<std::string> types;
    for (ColumnType& column : columns) types.push_back(std::move(column.text));
    return types;
}
