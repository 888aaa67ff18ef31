// Every value arrives whole: bound through a prepared INSERT, read back through Execute.
#include <cstdint>
#include <limits>

#include "MyTestSupport.h"

namespace {

using mytest::MyTest;

// Repeats a short multi-byte text until it passes 70000 bytes, more than a 16-bit length of 65535
// can hold, so the mediumtext column must carry it whole.
std::string LongText() {
    std::string text;
    while (text.size() < 70000) text += "abc \xE6\xBC\xA2\xF0\x9F\x98\x80 ";  // CJK and an emoji
    return text;
}

// Byte i is i*7 mod 256, so bytes run 0, 7, 14, and so on; index 37 gives 259 mod 256 = 3. Since 7
// is odd, every 256 consecutive bytes hold each value exactly once, zero bytes included.
std::string AllBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

// expected is set only where the server changes the value. 1.5 into decimal(38,10) reads back as
// 1.5000000000, and binary(3) pads a single 0x01 with two zero bytes.
struct RoundTrip {
    const char* column;
    TVariant bound;
    TVariant expected;  // read back; NULL means "the bound value"
};

class MyValues : public MyTest {
protected:
    // The table is created once for the whole suite. Each case writes key k = i, so rows from
    // different cases never collide.
    static void SetUpTestSuite() {
        MyTest::SetUpTestSuite();
        mytest::Open(Database())
            ->Execute(
                "CREATE TABLE exact (k int PRIMARY KEY, t_text mediumtext, t_varchar varchar(20), t_char char(3),"
                " t_num decimal(38,10), t_dec decimal(15,2), t_udec decimal(5,2) unsigned, t_tiny tinyint,"
                " t_int int, t_uint int unsigned, t_big bigint, t_ubig bigint unsigned, t_double double, t_float float,"
                " t_bool boolean, t_bit bit(1), t_bits bit(12), t_blob longblob, t_varbin varbinary(10), t_bin binary(3),"
                " t_date date, t_time time(6), t_dt datetime(6), t_ts timestamp(6) NULL, t_year year,"
                " t_enum enum('red','green'), t_json json) ENGINE=InnoDB");
    }
};

TEST_F(MyValues, BoundValuesReadBackExactly) {
    const std::vector<RoundTrip> cases = {
        {"t_text", TVariant(), {}},
        {"t_text", "", {}},
        {"t_text", "UTF-8: \xC3\xBC \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80\xF0\x9F\x8E\x89", {}},
        {"t_text", LongText(), {}},
        {"t_text", "back\\slash 'quote' \"double\"", {}},
        {"t_varchar", "\xF0\x9F\x98\x80 twenty characters.", {}},
        {"t_char", "ab", {}},
        {"t_num", TDecimal{"-1234567890123456789012345678.0123456789"}, {}},
        {"t_num", TDecimal{"0.0000000001"}, {}},
        {"t_num", TDecimal{"1.5"}, TDecimal{"1.5000000000"}},
        {"t_dec", TDecimal{"-9999999999999.99"}, {}},
        {"t_dec", TDecimal{"0.1"}, TDecimal{"0.10"}},
        {"t_udec", TDecimal{"999.99"}, {}},
        {"t_tiny", int64_t{-128}, {}},
        {"t_int", int64_t{-2147483648LL}, {}},
        {"t_uint", int64_t{4294967295LL}, {}},
        {"t_big", std::numeric_limits<int64_t>::min(), {}},
        {"t_big", std::numeric_limits<int64_t>::max(), {}},
        {"t_ubig", TDecimal{"18446744073709551615"}, {}},
        {"t_double", 0.1, {}},
        {"t_double", -1.7976931348623157e308, {}},
        {"t_float", 0.5, {}},
        {"t_bool", true, {}},
        {"t_bool", false, {}},
        {"t_bool", int64_t{7}, "7"},  // TINYINT(1) holds more than a boolean: kept as text
        {"t_bit", true, {}},
        {"t_bits", int64_t{4095}, {}},
        {"t_blob", TBytes{std::string("\0a\0\xff\x01", 5)}, {}},
        {"t_blob", TBytes{}, {}},
        {"t_blob", TBytes{AllBytes(1 << 20)}, {}},
        {"t_varbin", TBytes{std::string("\0\0\x80", 3)}, {}},
        {"t_bin", TBytes{std::string("\x01", 1)}, TBytes{std::string("\x01\0\0", 3)}},
        {"t_date", TDate{2024, 2, 29}, {}},
        {"t_date", TDate{1000, 1, 1}, {}},
        {"t_date", TDate{9999, 12, 31}, {}},
        {"t_time", TTime{23, 59, 59, 999999}, {}},
        {"t_time", TTime{0, 0, 0, 1}, {}},
        {"t_dt", TDateTime{{2024, 2, 29}, {13, 45, 7, 123456}}, {}},
        {"t_dt", TDateTime{{1000, 1, 1}, {0, 0, 0, 0}}, {}},
        {"t_ts", TDateTime{{2024, 12, 31}, {23, 59, 59, 654321}}, {}},
        {"t_year", int64_t{2024}, {}},
        {"t_enum", "green", {}},
        {"t_json", "{\"a\": [1, 2.50, \"\xF0\x9F\x98\x80\"]}", {}},
    };

    for (size_t i = 0; i < cases.size(); ++i) {
        const RoundTrip& c = cases[i];
        SCOPED_TRACE(std::string(c.column) + " case " + std::to_string(i));
        const std::string column = c.column;
        // A new statement is prepared per case because the column name is part of its text.
        // ParamCount must show both placeholders.
        auto insert = db->Prepare("INSERT INTO exact (k, " + column + ") VALUES (?, ?)");
        ASSERT_EQ(insert->ParamCount(), 2);
        EXPECT_EQ(insert->Execute({static_cast<int64_t>(i), c.bound}), 1);
        TVariant read = mytest::Scalar(*db, "SELECT " + column + " FROM exact WHERE k = " + std::to_string(i));
        // A null expected means "the bound value". The first case binds NULL and therefore expects
        // NULL back.
        EXPECT_EQ(read, c.expected.IsNull() ? c.bound : c.expected);
    }
}

// Server texts outside what the field types hold stay as text instead of being lost;
// unsigned numbers beyond the signed 64-bit range (an AUTO_INCREMENT key, 64 bits) stay
// numbers, as exact decimals.
TEST_F(MyValues, ValuesBeyondTheFieldTypeArriveAsText) {
    // An empty sql_mode drops the strict and zero-date checks, so the INSERT below can store a
    // zero datetime, a zero month and an unsigned maximum.
    db->Execute("SET SESSION sql_mode = ''");
    db->Execute(
        "CREATE TABLE odd (z datetime, d date, t time, u bigint unsigned AUTO_INCREMENT PRIMARY KEY, b bit(64))");
    db->Execute("INSERT INTO odd VALUES ('0000-00-00 00:00:00', '2024-00-10', '-838:59:59', 18446744073709551615,"
                " b'1000000000000000000000000000000000000000000000000000000000000001')");
    // The bit(64) value is 2^63 + 1 = 9223372036854775809, one past what an int64 holds. Like the
    // unsigned maximum 18446744073709551615, it therefore arrives as an exact decimal.
    EXPECT_EQ(
        mytest::Rows(*db, "SELECT z, d, t, u, b FROM odd"),
        (std::vector<std::vector<TVariant>>{{"0000-00-00 00:00:00", "2024-00-10", "-838:59:59",
                                             TDecimal{"18446744073709551615"}, TDecimal{"9223372036854775809"}}}));
}

TEST_F(MyValues, ExecuteReadsTextProtocolValuesExactly) {
    // Execute reads these through the text protocol, yet each must be parsed to its type. The
    // fraction .000001 becomes microsecond 1, and x'00ff' becomes two raw bytes rather than text.
    EXPECT_EQ(mytest::Rows(*db, "SELECT CAST('12345678901234567890.123456789' AS DECIMAL(30,9)), "
                                "CAST('2024-02-29 13:45:07.000001' AS DATETIME(6)), 9223372036854775807, "
                                "CAST(0.1 AS DOUBLE), x'00ff', _utf8mb4'\xF0\x9F\x98\x80'"),
              (std::vector<std::vector<TVariant>>{
                  {TDecimal{"12345678901234567890.123456789"}, TDateTime{{2024, 2, 29}, {13, 45, 7, 1}},
                   std::numeric_limits<int64_t>::max(), 0.1, TBytes{std::string("\0\xff", 2)}, "\xF0\x9F\x98\x80"}}));
}

// Execute on a prepared SELECT returns 1 for its one row and drops that row. The next query
// succeeding shows no result is left pending on the connection.
TEST_F(MyValues, APreparedQuerysRowIsReadOffAndDropped) {
    auto select = db->Prepare("SELECT ? + ?");
    EXPECT_EQ(select->Execute({int64_t{1}, int64_t{2}}), 1);
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 'next'"), TVariant("next"));
}

}  // namespace
