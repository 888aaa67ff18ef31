/*
 * Checks TVariant and the free parsing functions. Null stays distinct from empty text and bytes
 * from text. ToString is exact and independent of locale. A conversion that would lose anything
 * throws EConvertError instead of rounding or cutting. ParseDecimal, IsCanonicalDecimal and the
 * ISO date and time parsers are tested on good and bad input, with FormatIsoDateTime reading back
 * through its parser.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "data/Errors.h"
#include "data/Variant.h"

namespace {

TEST(Variant, NullIsDistinctFromEmptyText) {
    TVariant null;
    TVariant empty(std::string{});
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    // Both give "" from ToString, yet they are not equal.
    EXPECT_NE(null, empty);
    EXPECT_EQ(null.ToString(), "");
    // Null has no integer value: it throws rather than giving 0.
    EXPECT_THROW(null.ToInteger(), EConvertError);
}

TEST(Variant, ToStringIsExactAndLocaleIndependent) {
    struct Case {
        TVariant value;
        const char* text;
    };
    const Case cases[] = {
        {TVariant(true), "True"},
        {TVariant(false), "False"},
        {TVariant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {TVariant(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {TVariant(0.1), "0.1"},
        {TVariant(-2.5), "-2.5"},
        {TVariant(1.0 / 3.0), "0.3333333333333333"},
        {TVariant(1e300), "1e+300"},
        {TVariant(TDecimal{"-123.4500"}), "-123.4500"},
        {TVariant(TDate{2024, 2, 29}), "2024-02-29"},
        {TVariant(TTime{13, 45, 7, 123456}), "13:45:07.123456"},
        {TVariant(TTime{0, 0, 0, 0}), "00:00:00"},
        {TVariant(TDateTime{{2024, 2, 29}, {13, 45, 7, 500000}}), "2024-02-29 13:45:07.5"},
        {TVariant(TDateTime{{1, 1, 1}, {0, 0, 0, 1}}), "0001-01-01 00:00:00.000001"},
        {TVariant("Zürich ✓"), "Zürich ✓"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text);
}

TEST(Variant, FloatTextReadsBackToTheSameDouble) {
    // Each double is written with ToString and read back with ToFloat. The cases include 0.1 + 0.2
    // (which is not 0.3), the smallest denormal and the most negative finite double.
    for (double d : {0.1 + 0.2, 123456789.123456789, 5e-324, -1.7976931348623157e308}) {
        TVariant text(TVariant(d).ToString());
        EXPECT_EQ(text.ToFloat(), d) << text.GetText();
    }
}

TEST(Variant, BytesKeepNulAndAreNotText) {
    TBytes bytes{std::string("a\0b\xff", 4)};
    TVariant v(bytes);
    EXPECT_EQ(v.Type(), TVarType::Bytes);
    // ToString of bytes gives the raw 4 bytes, NUL included, while GetText refuses bytes.
    EXPECT_EQ(v.ToString().size(), 4u);
    EXPECT_EQ(v.ToBytes(), bytes);
    EXPECT_THROW(v.GetText(), EConvertError);
}

TEST(Variant, TextConversions) {
    // Spaces around the digits and a leading plus are accepted for integers.
    EXPECT_EQ(TVariant(" 42 ").ToInteger(), 42);
    EXPECT_EQ(TVariant("+7").ToInteger(), 7);
    EXPECT_EQ(TVariant("-9223372036854775808").ToInteger(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(TVariant("1.5e3").ToFloat(), 1500.0);
    EXPECT_EQ(TVariant("YES").ToBoolean(), true);
    EXPECT_EQ(TVariant("f").ToBoolean(), false);
    // A decimal or a float converts to an integer only when it is whole.
    EXPECT_EQ(TVariant(TDecimal{"12.000"}).ToInteger(), 12);
    EXPECT_EQ(TVariant(3.0).ToInteger(), 3);

    // Texts and values that would lose something are refused, never rounded or cut.
    for (const char* text : {"abc", "", "12abc", "1.5", "9223372036854775808", "+-1", "0x10"})
        EXPECT_THROW(TVariant(text).ToInteger(), EConvertError) << text;
    EXPECT_THROW(TVariant(2.5).ToInteger(), EConvertError);
    // 2^63 is one past the int64 maximum.
    EXPECT_THROW(TVariant(9223372036854775808.0).ToInteger(), EConvertError);
    EXPECT_THROW(TVariant(TDecimal{"1.01"}).ToInteger(), EConvertError);
    // A comma is not accepted as the decimal separator.
    EXPECT_THROW(TVariant("1,5").ToFloat(), EConvertError);
    EXPECT_THROW(TVariant("maybe").ToBoolean(), EConvertError);
    EXPECT_THROW(TVariant(TDate{2024, 1, 1}).ToInteger(), EConvertError);
}

TEST(Variant, ConversionErrorQuotesTheValue) {
    try {
        TVariant("abc").ToInteger();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(ParseDecimal, CanonicalisesWithoutLosingDigits) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    const Case cases[] = {
        {"+1.50", "1.50"},
        {".5", "0.5"},
        {"-0.0", "0.0"},
        {"007", "7"},
        {"-00.120", "-0.120"},
        {"5.", "5"},
        {"1E+3", "1000"},
        {"1.5e-3", "0.0015"},
        {"1.50E1", "15.0"},
        {"-2.5E0", "-2.5"},
        {"123456789012345678901234567890.123456789012345678901234567890",
         "123456789012345678901234567890.123456789012345678901234567890"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text).text, c.canonical) << c.text;
    // An empty sign or point, a second point, a bare exponent, an exponent too large and NaN are
    // all refused.
    for (const char* bad : {"", "-", ".", "1.2.3", "1e", "e5", "1,5", "abc", "1e99999", "NaN"})
        EXPECT_THROW(ParseDecimal(bad), EConvertError) << bad;
}

// Readers keep a server's decimal text as it stands when it is already canonical: a text
// taken for canonical that ParseDecimal would change would arrive altered.
TEST(ParseDecimal, OnlyCanonicalTextsAreKeptAsTheyStand) {
    // Canonical form has no plus sign, no redundant leading zero, no bare or leading point, no
    // exponent, no surrounding space and no negative zero. Trailing zeros after the point are
    // allowed.
    for (const char* canonical :
         {"0", "7", "-7", "0.0", "-0.5", "12.50", "0.000", "-123456789012345678901234567890.1"}) {
        EXPECT_TRUE(IsCanonicalDecimal(canonical)) << canonical;
        EXPECT_EQ(ParseDecimal(canonical).text, canonical);
    }
    for (const char* other :
         {"", "-", "-0", "-0.00", "00", "01.5", "+1", " 1", "1 ", "1.", ".5", "1e3", "1.2.3", "--1"})
        EXPECT_FALSE(IsCanonicalDecimal(other)) << other;
}

// A value filled again and again in place takes the new type and text whatever it held.
TEST(VariantAssign, InPlaceAssignmentsReplaceAnyValue) {
    // A long text comes before a shorter one so that no tail of the old value can survive, and the
    // bytes hold a NUL.
    const TVariant before[] = {TVariant(), TVariant(int64_t{5}), TVariant("a much longer text than the next one"),
                               TVariant(TBytes{std::string("x\0y", 3)}), TVariant(TDecimal{"1.5"})};
    for (const TVariant& held : before) {
        TVariant text = held, bytes = held, decimal = held;
        text.AssignText("ab");
        bytes.AssignBytes(std::string_view("\0b", 2));
        decimal.AssignDecimal("-2.50");
        EXPECT_EQ(text, TVariant("ab")) << held.ToString();
        EXPECT_EQ(bytes, TVariant(TBytes{std::string("\0b", 2)})) << held.ToString();
        EXPECT_EQ(decimal, TVariant(TDecimal{"-2.50"})) << held.ToString();
        decimal.AssignDecimal("+.5");  // canonicalised as ParseDecimal does
        EXPECT_EQ(decimal, TVariant(TDecimal{"0.5"}));
        TVariant refused = held;
        // A refused AssignDecimal leaves the value exactly as it was.
        EXPECT_THROW(refused.AssignDecimal("n/a"), EConvertError);
        EXPECT_EQ(refused, held);
    }
}

TEST(ParseDecimal, NumbersBecomeExactDecimals) {
    // The int64 minimum is written with all its digits.
    EXPECT_EQ(TVariant(int64_t{-9223372036854775807 - 1}).ToDecimal().text, "-9223372036854775808");
    // 0.1 becomes "0.1", its shortest exact reading, not the full binary expansion. 1e20 is
    // written out in plain digits.
    EXPECT_EQ(TVariant(0.1).ToDecimal().text, "0.1");
    EXPECT_EQ(TVariant(1e20).ToDecimal().text, "100000000000000000000");
    EXPECT_EQ(TVariant(1.25e-5).ToDecimal().text, "0.0000125");
    EXPECT_THROW(TVariant(std::numeric_limits<double>::infinity()).ToDecimal(), EConvertError);
}

TEST(ParseIso, DatesAndTimes) {
    EXPECT_EQ(ParseIsoDate("2024-02-29"), (TDate{2024, 2, 29}));
    // The seventh fraction digit is dropped, so the time stays in the same second instead of
    // rolling over to 24:00:00.
    EXPECT_EQ(ParseIsoTime("23:59:59.9999999"), (TTime{23, 59, 59, 999999}));  // cut, not rounded up
    EXPECT_EQ(ParseIsoTime("01:02:03.5"), (TTime{1, 2, 3, 500000}));
    EXPECT_EQ(ParseIsoDateTime("2024-02-29T13:45:07.123456"), (TDateTime{{2024, 2, 29}, {13, 45, 7, 123456}}));
    EXPECT_EQ(ParseIsoDateTime("2024-02-29 13:45:07"), (TDateTime{{2024, 2, 29}, {13, 45, 7, 0}}));
    // A date alone gives midnight.
    EXPECT_EQ(ParseIsoDateTime("2024-02-29"), (TDateTime{{2024, 2, 29}, {}}));

    // 2023 is not a leap year. Single-digit months, two-digit years and year 0 are refused.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "24-01-01", "2024-01-01x", "0000-01-01"})
        EXPECT_THROW(ParseIsoDate(bad), EConvertError) << bad;
    // Hour 24, minute 60, missing seconds, an empty fraction, a ten-digit fraction and a zone
    // offset are all refused.
    for (const char* bad : {"24:00:00", "12:60:00", "12:00", "12:00:00.", "12:00:00.1234567890", "12:00:00+02"})
        EXPECT_THROW(ParseIsoTime(bad), EConvertError) << bad;
    for (const char* bad : {"2024-02-29 25:00:00", "2024-02-29X13:45:07", "2024-02-29 13:45:07Z"})
        EXPECT_THROW(ParseIsoDateTime(bad), EConvertError) << bad;
}

TEST(ParseIso, FormatReadsBack) {
    TDateTime dt{{9999, 12, 31}, {23, 59, 59, 10}};
    // 10 microseconds prints as ".00001", with the trailing zero dropped, and parses back to the
    // same value.
    EXPECT_EQ(FormatIsoDateTime(dt), "9999-12-31 23:59:59.00001");
    EXPECT_EQ(ParseIsoDateTime(FormatIsoDateTime(dt)), dt);
}

}  // namespace
