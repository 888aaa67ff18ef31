/*
 * Tests how Oracle's text forms of numbers and datetimes become typed values. PlainDecimal
 * rewrites number text, exponent forms included, as a plain decimal, or gives nothing for
 * malformed text. DecodeOracleNumber types the number to the column's field type, and
 * DecodeOracleDateTime parses date-time text. Both fall back to the original text where a typed
 * value would lose part of it.
 */
#include <gtest/gtest.h>

#include "OracleValues.h"

namespace drivers::oracle {
namespace {

TEST(OracleNumbers, EveryTextOracleWritesBecomesAPlainDecimal) {
    struct Case {
        const char* text;
        std::string plain;
    };
    // Exponents are expanded, not rounded: 1E-130 becomes 0. followed by 129 zeros and a 1, and
    // the 38-digit mantissa at E+125 gains 125 - 37 = 88 zeros. A leading dot gets a 0, trailing
    // fraction zeros and the sign of zero are dropped, and surrounding spaces are trimmed.
    const Case cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"123.450", "123.45"},
        {"1.5E+20", "150000000000000000000"},
        {"-1.25E-3", "-0.00125"},
        {"1E-130", "0." + std::string(129, '0') + "1"},
        {"9.9999999999999999999999999999999999999E+125",
         "99999999999999999999999999999999999999" + std::string(88, '0')},
        {"  42 ", "42"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> plain = PlainDecimal(c.text);
        ASSERT_TRUE(plain) << c.text;
        EXPECT_EQ(*plain, c.plain) << c.text;
    }
    // A comma is not a decimal separator, and an exponent needs digits.
    for (const char* bad : {"", "-", ".", "abc", "1.2.3", "1E", "1E+x", "1,5"}) EXPECT_FALSE(PlainDecimal(bad)) << bad;
}

TEST(OracleNumbers, ValuesAreTypedToTheirColumn) {
    EXPECT_EQ(DecodeOracleNumber("-9223372036854775808", ftLargeint, 0), TVariant(INT64_MIN));
    EXPECT_EQ(DecodeOracleNumber("1E+3", ftLargeint, 0), TVariant(int64_t{1000}));
    // One past INT64_MAX falls back to a decimal with every digit instead of overflowing.
    EXPECT_EQ(DecodeOracleNumber("9223372036854775808", ftLargeint, 0), TVariant(TDecimal{"9223372036854775808"}))
        << "too big for int64: still every digit";
    // The scale pads the fraction: 1.5 at scale 2 becomes 1.50.
    EXPECT_EQ(DecodeOracleNumber("1.5", ftFMTBcd, 2), TVariant(TDecimal{"1.50"}));
    EXPECT_EQ(DecodeOracleNumber("-.5", ftFMTBcd, 0), TVariant(TDecimal{"-0.5"})) << "unbounded NUMBER";
    EXPECT_EQ(DecodeOracleNumber("12345678901234567890.123456789", ftFMTBcd, 9),
              TVariant(TDecimal{"12345678901234567890.123456789"}));
    EXPECT_EQ(DecodeOracleNumber(".25", ftFloat, 0), TVariant(0.25));
    // Text that is not a number is returned as a string.
    EXPECT_EQ(DecodeOracleNumber("~", ftFMTBcd, 0), TVariant("~")) << "kept, not lost";
}

TEST(OracleDateTimes, DatesAndTimestampsKeepTheirMicroseconds) {
    EXPECT_EQ(DecodeOracleDateTime("2024-02-29 13:45:07"),
              TVariant(TDateTime{TDate{2024, 2, 29}, TTime{13, 45, 7, 0}}));
    EXPECT_EQ(DecodeOracleDateTime("2024-02-29 13:45:07.123456000"),
              TVariant(TDateTime{TDate{2024, 2, 29}, TTime{13, 45, 7, 123456}}));
    EXPECT_EQ(DecodeOracleDateTime("0001-01-01 00:00:00.000000000"), TVariant(TDateTime{TDate{1, 1, 1}, TTime{}}));
    // Nine fractional digits become a TDateTime only when the last three are zero, since TTime
    // holds microseconds; otherwise the whole text is returned.
    EXPECT_EQ(DecodeOracleDateTime("2024-02-29 13:45:07.123456789"), TVariant("2024-02-29 13:45:07.123456789"))
        << "nanoseconds do not fit TDateTime: the text keeps them";
    // Text in any other layout is returned unchanged.
    EXPECT_EQ(DecodeOracleDateTime("29-FEB-24"), TVariant("29-FEB-24"));
}

}  // namespace
}  // namespace drivers::oracle
