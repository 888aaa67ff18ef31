/*
 * Checks how the driver decodes DB-Library values into TVariant and encodes parameters back. The
 * LibraryValues fixture loads the installed library. It uses dbconvert_ps to build binary
 * numerics, money and GUIDs from text, and dbconvert to read encoded values back as text, so both
 * directions are judged against the library's own layout. Date and integer tests build the structs
 * by hand and trace known day and tick counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TdsApi.h"
#include "TdsValues.h"

namespace drivers::freetds {
namespace {

// NULL prints as "<NULL>", so a null value never compares equal to empty text.
std::string Text(const TVariant& value) { return value.IsNull() ? "<NULL>" : value.ToString(); }

// The installed DB-Library builds values from text the way the server's values arrive,
// so the decoders are checked against the library's own layout, not against our idea of it.
class LibraryValues : public ::testing::Test {
protected:
    using ConvertPs = DBINT (*)(DBPROCESS*, int, const BYTE*, DBINT, int, BYTE*, DBINT, DBTYPEINFO*);

    // Each test gets a fresh convertPs_ resolved from the loaded library. FromText and the GUID
    // test call through it.
    void SetUp() override {
        api_ = &LoadTdsApi("");
        api_->library->Resolve(convertPs_, "dbconvert_ps");
    }

    // Zero-fills the target first, so bytes the library does not write compare equal across runs.
    // Precision and scale go to the library only when precision is nonzero. For money, a zero
    // precision means no type info at all, and the scale argument is then ignored.
    template <typename T>
    T FromText(const std::string& text, int type, int precision = 0, int scale = 0) {
        T value;
        std::memset(&value, 0, sizeof value);
        DBTYPEINFO info{precision, scale};
        const DBINT written =
            convertPs_(nullptr, SYBCHAR, reinterpret_cast<const BYTE*>(text.data()), static_cast<DBINT>(text.size()),
                       type, reinterpret_cast<BYTE*>(&value), sizeof value, precision ? &info : nullptr);
        // A written count of 0 or less means the library refused the text, so the case fails here
        // instead of decoding garbage.
        EXPECT_GT(written, 0) << "library could not convert " << text;
        return value;
    }

    // Reads a value back through dbconvert into a 128-byte buffer. A nonpositive count becomes
    // "<failed>", which no expected text equals.
    std::string ToText(int type, const void* value, DBINT length) {
        char text[128] = {0};
        const DBINT written = api_->dbconvert(nullptr, type, static_cast<const BYTE*>(value), length, SYBCHAR,
                                              reinterpret_cast<BYTE*>(text), sizeof text);
        return written > 0 ? std::string(text, static_cast<size_t>(written)) : "<failed>";
    }

    const TdsApi* api_ = nullptr;
    ConvertPs convertPs_ = nullptr;
};

TEST_F(LibraryValues, NumericsKeepEveryDigitAtEveryPrecision) {
    struct Case {
        const char* text;
        int precision;
        int scale;
        const char* expected;
    };
    const Case cases[] = {
        {"0", 1, 0, "0"},
        {"7", 1, 0, "7"},
        {"-1234.5600", 10, 4, "-1234.5600"},
        {"99999999999999999999", 20, 0, "99999999999999999999"},
        {"-0.0000000001", 20, 10, "-0.0000000001"},
        {"12345678901234567890123456789012345678", 38, 0, "12345678901234567890123456789012345678"},
        {"-9999999999999999999999999999.9999999999", 38, 10, "-9999999999999999999999999999.9999999999"},
        {"0.50", 3, 2, "0.50"},
    };
    // The cases run from precision 1 to 38. Trailing fraction zeros must survive: 0.50 at scale 2
    // stays 0.50, not 0.5.
    for (const Case& c : cases) {
        const DBNUMERIC numeric = FromText<DBNUMERIC>(c.text, SYBNUMERIC, c.precision, c.scale);
        EXPECT_EQ(DecodeNumeric(numeric).text, c.expected)
            << c.text << " as numeric(" << c.precision << "," << c.scale << ")";
    }
}

TEST_F(LibraryValues, EncodedNumericsReadBackAsTheSameNumber) {
    for (const char* text : {"0", "-12.50", "0.0000000001", "12345678901234567890123456789012345678",
                             "-1234567890123456789.0123456789012345678"}) {
        const std::optional<DBNUMERIC> numeric = EncodeNumeric(TDecimal{text});
        ASSERT_TRUE(numeric) << text;
        EXPECT_EQ(DecodeNumeric(*numeric).text, text);
        // The same struct must also read as the same text through the library. This catches
        // layouts that only DecodeNumeric agrees with.
        EXPECT_EQ(ToText(SYBNUMERIC, &*numeric, sizeof *numeric), text) << "as the library reads it";
    }
}

TEST(TdsNumericEncoding, RefusesMoreDigitsThanTheServerHolds) {
    // 39 integer digits, or 39 fraction digits, do not fit. The third value has 21 leading zeros,
    // so only 1 and 5 count as digits.
    EXPECT_FALSE(EncodeNumeric(TDecimal{"123456789012345678901234567890123456789"}));
    EXPECT_FALSE(EncodeNumeric(TDecimal{"0.123456789012345678901234567890123456789"}));
    EXPECT_TRUE(EncodeNumeric(TDecimal{"0000000000000000000001.5"})) << "leading zeros are no digits";
}

TEST_F(LibraryValues, MoneyHasItsFourDecimalsAcrossTheWholeRange) {
    // These ranges are the 64-bit and 32-bit integer limits divided by 10000. For example, 2^63 =
    // 9223372036854775808 gives -922337203685477.5808.
    for (const char* text : {"0.0000", "12.3456", "-0.0001", "-922337203685477.5808", "922337203685477.5807"}) {
        EXPECT_EQ(DecodeMoney(FromText<DBMONEY>(text, SYBMONEY)).text, text);
    }
    for (const char* text : {"-214748.3648", "214748.3647", "1.5000"}) {
        EXPECT_EQ(DecodeMoney4(FromText<DBMONEY4>(text, SYBMONEY4)).text, text);
    }
}

TEST_F(LibraryValues, GuidsReadAsTheServerWritesThem) {
    const std::string text = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    unsigned char bytes[16];
    // Type 36 is the code TdsTypesTest names kGuid. The library must write 16 bytes, and
    // FormatGuid must reproduce the input text in the same case.
    const DBINT written = convertPs_(nullptr, SYBCHAR, reinterpret_cast<const BYTE*>(text.data()),
                                     static_cast<DBINT>(text.size()), 36, bytes, sizeof bytes, nullptr);
    ASSERT_EQ(written, 16);
    EXPECT_EQ(FormatGuid(bytes), text);
}

TEST(TdsDateTimes, DatetimeTicksBecomeTheMillisecondsTheServerShows) {
    struct Case {
        DBDATETIME value;
        const char* expected;
    };
    // DBDATETIME holds days since 1900-01-01 and ticks of 1/300 second. 13:45:07 is 49507 s × 300
    // = 14852100 ticks. One more tick is 3.33 ms, shown as .003. Two are 6.67 ms, shown as .007.
    // 150 ticks are .5 with zeros dropped. The last tick of a day is 86399.9967 s, shown as .997.
    const int afternoon = (13 * 3600 + 45 * 60 + 7) * 300;
    const Case cases[] = {
        {{0, 0}, "1900-01-01 00:00:00"},
        {{45349, afternoon + 1}, "2024-02-29 13:45:07.003"},
        {{45349, afternoon + 2}, "2024-02-29 13:45:07.007"},
        {{45349, afternoon + 150}, "2024-02-29 13:45:07.5"},
        {{-53690, 0}, "1753-01-01 00:00:00"},
        {{2958463, 300 * 86400 - 1}, "9999-12-31 23:59:59.997"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(DecodeDateTime(c.value)), c.expected);
    // DBDATETIME4 counts minutes: 13 × 60 + 45 = 825 gives 13:45:00, with no seconds shown.
    EXPECT_EQ(Text(DecodeDateTime4(DBDATETIME4{45349, 13 * 60 + 45})), "2024-02-29 13:45:00");
}

// Zeroes the struct, then sets seven fraction digits and marks both date and time present. Each
// case differs only in days, ticks and offset.
DBDATETIMEALL DateTimeAll(int days, uint64_t ticks, int offset = 0) {
    DBDATETIMEALL value;
    std::memset(&value, 0, sizeof value);
    value.date = days;
    value.time = ticks;
    value.offset = static_cast<DBSMALLINT>(offset);
    value.time_prec = 7;
    value.has_date = 1;
    value.has_time = 1;
    return value;
}

TEST(TdsDateTimes, NewDateTypesKeepTheirFractionOrComeAsText) {
    // Ticks here are 100 ns, 10^7 per second. A fraction of 1234560 is exactly 123456 µs and fits
    // TDateTime. 1234567 does not, so the value comes back as text. Likewise, TIME + 5 ticks (0.5
    // µs) is text, while + 10 ticks (1 µs) is a Time.
    const uint64_t afternoon = (13 * 3600ULL + 45 * 60 + 7) * 10000000ULL;
    struct Case {
        DBDATETIMEALL value;
        int type;
        TVarType varType;
        const char* expected;
    };
    const Case cases[] = {
        {DateTimeAll(45349, afternoon + 1234560), SYBMSDATETIME2, TVarType::DateTime, "2024-02-29 13:45:07.123456"},
        // A 100 ns digit has no place in TDateTime: the text keeps it.
        {DateTimeAll(45349, afternoon + 1234567), SYBMSDATETIME2, TVarType::Text, "2024-02-29 13:45:07.1234567"},
        {DateTimeAll(-693595, 0), SYBMSDATETIME2, TVarType::DateTime, "0001-01-01 00:00:00"},
        {DateTimeAll(45349, 0), SYBMSDATE, TVarType::Date, "2024-02-29"},
        {DateTimeAll(0, afternoon + 5), SYBMSTIME, TVarType::Text, "13:45:07.0000005"},
        {DateTimeAll(0, afternoon + 10), SYBMSTIME, TVarType::Time, "13:45:07.000001"},
        // datetimeoffset arrives in UTC; the server shows it in its own zone.
        {DateTimeAll(45349, afternoon + 1234567, 60), SYBMSDATETIMEOFFSET, TVarType::Text,
         "2024-02-29 14:45:07.1234567 +01:00"},
        {DateTimeAll(45349, 2 * 3600ULL * 10000000ULL, -330), SYBMSDATETIMEOFFSET, TVarType::Text,
         "2024-02-28 20:30:00.0000000 -05:30"},
    };
    // Day -693595 counts back from the same 1900 base to 0001-01-01. Offsets are minutes added to
    // UTC for display. 02:00 with -330 minutes is 20:30 on the previous day. Offset values always
    // come back as text with seven digits.
    for (const Case& c : cases) {
        const TVariant value = DecodeDateTimeAll(c.value, c.type);
        EXPECT_EQ(value.Type(), c.varType) << c.expected;
        EXPECT_EQ(Text(value), c.expected);
    }
}

TEST(TdsDateTimes, ParametersEncodeToTheSameInstantTheyDecodeFrom) {
    const TDateTime dt{TDate{2024, 2, 29}, TTime{13, 45, 7, 123456}};
    // Each encoder is checked at an edge: six fraction digits, year 1, and the last microsecond of
    // a day.
    EXPECT_EQ(DecodeDateTimeAll(EncodeDateTime(dt), SYBMSDATETIME2), TVariant(dt));
    const TDate early{1, 1, 1};
    EXPECT_EQ(DecodeDateTimeAll(EncodeDate(early), SYBMSDATE), TVariant(early));
    const TTime t{23, 59, 59, 999999};
    EXPECT_EQ(DecodeDateTimeAll(EncodeTime(t), SYBMSTIME), TVariant(t));
}

TEST(TdsValueDecoding, TextAndBytesKeepEmptyAndNulValues) {
    // Seven UTF-8 bytes come back unchanged. Length 0 gives an empty Text value, not NULL. Binary
    // keeps embedded zero bytes and 0xff.
    const unsigned char text[] = "h\xc3\xa9\xf0\x9f\x98\x80";
    EXPECT_EQ(Text(*DecodeTdsValue(SYBCHAR, text, 7)), "h\xc3\xa9\xf0\x9f\x98\x80");
    const TVariant empty = *DecodeTdsValue(SYBCHAR, text, 0);
    EXPECT_EQ(empty.Type(), TVarType::Text);
    EXPECT_EQ(empty.GetText(), "");
    const unsigned char bytes[] = {0, 1, 0, 255};
    EXPECT_EQ(DecodeTdsValue(SYBBINARY, bytes, 4)->GetBytes().data, std::string("\0\1\0\xff", 4));
}

TEST(TdsValueDecoding, IntegersKeepTheirFullRangeAndOddSizesAreRefused) {
    const DBBIGINT smallest = INT64_MIN;
    // INT64_MIN survives, and a tinyint of 255 reads as 255, not -1. A 4-byte type given 2 bytes,
    // and type 98, both give an empty optional.
    EXPECT_EQ(DecodeTdsValue(SYBINT8, reinterpret_cast<const unsigned char*>(&smallest), 8)->GetInteger(), INT64_MIN);
    const DBTINYINT tiny = 255;
    EXPECT_EQ(DecodeTdsValue(SYBINT1, &tiny, 1)->GetInteger(), 255);
    const DBINT four = -42;
    EXPECT_FALSE(DecodeTdsValue(SYBINT4, reinterpret_cast<const unsigned char*>(&four), 2));
    EXPECT_FALSE(DecodeTdsValue(98 /* sql_variant: the library turns it into text */, &tiny, 1));
}

}  // namespace
}  // namespace drivers::freetds
