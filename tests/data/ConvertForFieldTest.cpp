/*
 * ConvertForField turns a value into the storage form of a field type. These tests check a table
 * of conversions, check that NULL stays NULL for every type, and check that values a type cannot
 * hold raise EConvertError. That message must carry the field name in quotes and the value's text.
 * Each case runs twice, once from the case's own value and once from a temporary copy, marked
 * "handed over", and both must give the same result.
 */
#include <gtest/gtest.h>

#include "data/Errors.h"
#include "data/Field.h"

namespace {

TEST(ConvertForField, GivesTheStorageFormOfEachType) {
    struct Case {
        TVariant value;
        TFieldType type;
        TVariant stored;
    };
    // Some traced rows: 42 becomes "42" for a string, true becomes "True" for a memo, "No" becomes
    // false and 2 becomes true for a boolean. A datetime keeps only its date for ftDate, and
    // "+0012.3400" loses its sign and leading zeros but keeps all four decimals.
    const Case cases[] = {
        {TVariant(42), ftString, TVariant("42")},
        {TVariant(true), ftMemo, TVariant("True")},
        {TVariant(TDate{2024, 2, 29}), ftWideString, TVariant("2024-02-29")},
        {TVariant(TBytes{"raw"}), ftWideMemo, TVariant("raw")},
        {TVariant("-32768"), ftSmallint, TVariant(-32768)},
        {TVariant("65535"), ftWord, TVariant(65535)},
        {TVariant(TDecimal{"2147483647"}), ftInteger, TVariant(2147483647)},
        {TVariant("9223372036854775807"), ftLargeint, TVariant(INT64_MAX)},
        {TVariant(7.0), ftAutoInc, TVariant(7)},
        {TVariant("No"), ftBoolean, TVariant(false)},
        {TVariant(2), ftBoolean, TVariant(true)},
        {TVariant("1.5"), ftFloat, TVariant(1.5)},
        {TVariant(TDecimal{"12.34"}), ftCurrency, TVariant(12.34)},
        {TVariant("+0012.3400"), ftBCD, TVariant(TDecimal{"12.3400"})},
        {TVariant(0.1), ftFMTBcd, TVariant(TDecimal{"0.1"})},
        {TVariant(int64_t{INT64_MIN}), ftFMTBcd, TVariant(TDecimal{"-9223372036854775808"})},
        {TVariant("2024-02-29"), ftDate, TVariant(TDate{2024, 2, 29})},
        {TVariant(TDateTime{{2024, 2, 29}, {13, 0, 0, 0}}), ftDate, TVariant(TDate{2024, 2, 29})},
        {TVariant("2024-02-29 13:45:07.25"), ftTime, TVariant(TTime{13, 45, 7, 250000})},
        {TVariant(TDate{2024, 2, 29}), ftDateTime, TVariant(TDateTime{{2024, 2, 29}, {}})},
        {TVariant("2024-02-29T01:02:03"), ftTimeStamp, TVariant(TDateTime{{2024, 2, 29}, {1, 2, 3, 0}})},
        {TVariant(std::string("a\0b", 3)), ftBlob, TVariant(TBytes{std::string("a\0b", 3)})},
        {TVariant("x"), ftVarBytes, TVariant(TBytes{"x"})},
        {TVariant(1.5), ftUnknown, TVariant(1.5)},
        // Already in the storage form: kept exactly, blanks, trailing zeros and NULs included.
        {TVariant(" 007 "), ftFixedChar, TVariant(" 007 ")},
        {TVariant(TDecimal{"-0.10"}), ftFMTBcd, TVariant(TDecimal{"-0.10"})},
        {TVariant(TBytes{std::string("\0\xff", 2)}), ftBlob, TVariant(TBytes{std::string("\0\xff", 2)})},
        {TVariant(TBytes{"b"}), ftUnknown, TVariant(TBytes{"b"})},
        {TVariant(int64_t{INT64_MIN}), ftLargeint, TVariant(int64_t{INT64_MIN})},
        {TVariant(TTime{23, 59, 59, 999999}), ftTime, TVariant(TTime{23, 59, 59, 999999})},
        {TVariant(false), ftBoolean, TVariant(false)},
    };
    for (const auto& c : cases) {
        TVariant stored = ConvertForField(c.value, c.type, "F");
        // EXPECT_EQ on TVariant compares type as well as value, so TDecimal "12.3400" would not
        // match a double 12.34.
        EXPECT_EQ(stored, c.stored) << FieldTypeName(c.type) << " from " << c.value.ToString();
        EXPECT_EQ(ConvertForField(TVariant(c.value), c.type, "F"), c.stored)
            << "handed over: " << FieldTypeName(c.type) << " from " << c.value.ToString();
    }
}

TEST(ConvertForField, NullStaysNullForEveryType) {
    // Walks every enum value from ftUnknown through ftWideMemo.
    for (int t = ftUnknown; t <= ftWideMemo; ++t)
        EXPECT_TRUE(ConvertForField(TVariant(), static_cast<TFieldType>(t), "F").IsNull()) << t;
}

TEST(ConvertForField, RefusesWhatTheColumnCannotHoldNamingFieldAndValue) {
    struct Case {
        TVariant value;
        TFieldType type;
    };
    // Why each case is refused: 32768 is one past the smallint maximum and -1 is below a word's
    // zero. 2147483648 is one past the 32-bit maximum, "1.5" has a fraction, "abc" and "1e5x" are
    // not wholly numbers, "yes please" is no boolean word, February 30 does not exist, and a time
    // has no date.
    const Case cases[] = {
        {TVariant(32768), ftSmallint},       {TVariant(-1), ftWord},           {TVariant("2147483648"), ftInteger},
        {TVariant("1.5"), ftInteger},        {TVariant("abc"), ftFloat},       {TVariant("1e5x"), ftBCD},
        {TVariant("yes please"), ftBoolean}, {TVariant("2024-02-30"), ftDate}, {TVariant(TTime{1, 0, 0, 0}), ftDate},
    };
    for (const auto& c : cases) {
        try {
            ConvertForField(c.value, c.type, "Amount");
            ADD_FAILURE() << FieldTypeName(c.type) << " accepted " << c.value.ToString();
        } catch (const EConvertError& e) {
            std::string message = e.what();
            // The field name appears inside double quotes, so the search includes them.
            EXPECT_NE(message.find("\"Amount\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.value.ToString()), std::string::npos) << message;
        }
        // The temporary copy must be refused the same way as the original value.
        EXPECT_THROW(ConvertForField(TVariant(c.value), c.type, "Amount"), EConvertError) << "handed over";
    }
}

}  // namespace
