/*
 * Converts a value to the variant form that a field of a given TFieldType stores: text, integer,
 * boolean, float, decimal, date, time, date-time or bytes. Nulls pass through unchanged, integers
 * are checked against the range of the narrower integer types, and a failed conversion is raised
 * again with the field's name. The rvalue overload moves a value that already has its storage form
 * and converts only the rest.
 */
#include <cstdint>
#include <string>
#include <utility>

#include "data/Errors.h"
#include "data/Field.h"

namespace {

struct IntegerRange {
    int64_t low;
    int64_t high;
};

// ftLargeint and ftAutoInc get the full 64-bit range, so only ftSmallint, ftInteger and ftWord can
// fail the range check.
IntegerRange RangeOf(TFieldType type) {
    switch (type) {
        case ftSmallint: return {INT16_MIN, INT16_MAX};
        case ftInteger: return {INT32_MIN, INT32_MAX};
        case ftWord: return {0, UINT16_MAX};
        default: return {INT64_MIN, INT64_MAX};
    }
}

TVariant Convert(const TVariant& value, TFieldType type) {
    switch (type) {
        case ftUnknown: return value;
        case ftString:
        case ftWideString:
        case ftFixedChar:
        case ftMemo:
        case ftWideMemo:
        case ftGuid: return value.Type() == TVarType::Text ? value : TVariant(value.ToString());
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc: {
            int64_t i = value.ToInteger();
            IntegerRange range = RangeOf(type);
            // For example, 70000 for an ftSmallint is above 32767 and raises an error giving the
            // range "-32768 to 32767".
            if (i < range.low || i > range.high)
                throw EConvertError(std::to_string(i) + " is out of the range of " + FieldTypeName(type) + " (" +
                                    std::to_string(range.low) + " to " + std::to_string(range.high) + ")");
            return TVariant(i);
        }
        case ftBoolean: return TVariant(value.ToBoolean());
        case ftFloat:
        case ftCurrency: return TVariant(value.ToFloat());
        case ftBCD:
        case ftFMTBcd: return TVariant(value.ToDecimal());
        case ftDate: return TVariant(value.ToDate());
        case ftTime: return TVariant(value.ToTime());
        case ftDateTime:
        case ftTimeStamp: return TVariant(value.ToDateTime());
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftOraBlob: return TVariant(value.ToBytes());
    }
    // A type not listed in the switch returns the value unchanged.
    return value;
}

}  // namespace

// ftSmallint, ftInteger and ftWord fall to the default false, so values for them always go through
// Convert and its range check, even when they are already integers.
bool HasStorageForm(const TVariant& value, TFieldType type) {
    switch (type) {
        case ftUnknown: return true;
        case ftString:
        case ftWideString:
        case ftFixedChar:
        case ftMemo:
        case ftWideMemo:
        case ftGuid: return value.Type() == TVarType::Text;
        case ftLargeint:
        case ftAutoInc: return value.Type() == TVarType::Integer;
        case ftBoolean: return value.Type() == TVarType::Boolean;
        case ftFloat:
        case ftCurrency: return value.Type() == TVarType::Float;
        case ftBCD:
        case ftFMTBcd: return value.Type() == TVarType::Decimal;
        case ftDate: return value.Type() == TVarType::Date;
        case ftTime: return value.Type() == TVarType::Time;
        case ftDateTime:
        case ftTimeStamp: return value.Type() == TVarType::DateTime;
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftOraBlob: return value.Type() == TVarType::Bytes;
        default: return false;
    }
}

TVariant ConvertForField(TVariant&& value, TFieldType type, const std::string& fieldName) {
    // A null value, or one already in storage form, is moved out without any conversion.
    if (value.IsNull() || HasStorageForm(value, type)) return std::move(value);
    // The cast selects the const-reference overload, so this is not a recursive call to the same
    // function.
    return ConvertForField(static_cast<const TVariant&>(value), type, fieldName);
}

TVariant ConvertForField(const TVariant& value, TFieldType type, const std::string& fieldName) {
    if (value.IsNull()) return value;
    try {
        return Convert(value, type);
    } catch (const EConvertError& e) {
        // Only EConvertError is wrapped with the field name; other exceptions from the TVariant
        // conversions pass through unchanged.
        throw EConvertError("Invalid value for field \"" + fieldName + "\": " + e.what());
    }
}
