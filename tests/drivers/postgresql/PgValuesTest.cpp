// Every value arrives whole: bound through a prepared INSERT, read back through Execute.
#include <cstdint>
#include <limits>

#include "PgTestSupport.h"

namespace {

using pgtest::PgTest;

// LongText appends whole blocks of ASCII, a three-byte CJK character and a four-byte emoji until
// the text reaches at least 70000 bytes, so no multi-byte sequence is ever cut at the end.
std::string LongText() {
    std::string text;
    while (text.size() < 70000) text += "abc \xE6\xBC\xA2\xF0\x9F\x98\x80 ";  // CJK and an emoji
    return text;
}

// Byte i is i * 7 % 256, for example 259 % 256 = 3 at i = 37; since 7 shares no factor with 256,
// every run of 256 bytes holds all 256 values, NUL included.
std::string AllBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

// One case: the column that takes the value bound as $2, and what a plain SELECT must return.
struct RoundTrip {
    const char* column;
    TVariant bound;
    TVariant expected;  // read back; NULL means "the bound value"
};

class PgValues : public PgTest {
protected:
    // Runs once for the whole suite after the base setup, so table exact is shared by every case;
    // each case writes its own key k, so rows never collide.
    static void SetUpTestSuite() {
        PgTest::SetUpTestSuite();
        pgtest::Open(Database())
            ->Execute("CREATE TABLE exact (k int PRIMARY KEY, t_text text, t_varchar varchar(20), t_char char(3),"
                      " t_num numeric(38,10), t_dec decimal(15,2), t_num_free numeric, t_int2 smallint, t_int4 int,"
                      " t_int8 bigint, t_float8 double precision, t_float4 real, t_bool boolean, t_bytea bytea,"
                      " t_date date, t_time time, t_ts timestamp, t_tstz timestamptz, t_uuid uuid, t_json json)");
    }
};

TEST_F(PgValues, BoundValuesReadBackExactly) {
    // An empty expected means the bound value itself; the others show the column reshaping it:
    // char(3) pads "ab" to "ab ", numeric(38,10) spells 1.5 as 1.5000000000, decimal(15,2) spells
    // 0.1 as 0.10. The rest sit at type limits: int2 minimum, int8 extremes, date range ends, a 1
    // MiB bytea.
    const std::vector<RoundTrip> cases = {
        {"t_text", TVariant(), {}},
        {"t_text", "", {}},
        {"t_text", "UTF-8: \xC3\xBC \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80\xF0\x9F\x8E\x89", {}},
        {"t_text", LongText(), {}},
        {"t_varchar", "exactly twenty chars", {}},
        {"t_char", "ab", "ab "},
        {"t_num", TDecimal{"-1234567890123456789012345678.0123456789"}, {}},
        {"t_num", TDecimal{"0.0000000001"}, {}},
        {"t_num", TDecimal{"1.5"}, TDecimal{"1.5000000000"}},
        {"t_dec", TDecimal{"-9999999999999.99"}, {}},
        {"t_dec", TDecimal{"0.1"}, TDecimal{"0.10"}},
        {"t_num_free", TDecimal{"123456789012345678901234567890.123456789012345678901234567890"}, {}},
        {"t_int2", int64_t{-32768}, {}},
        {"t_int4", int64_t{2147483647}, {}},
        {"t_int8", std::numeric_limits<int64_t>::min(), {}},
        {"t_int8", std::numeric_limits<int64_t>::max(), {}},
        {"t_float8", 0.1, {}},
        {"t_float8", -1.7976931348623157e308, {}},
        {"t_float8", std::numeric_limits<double>::infinity(), {}},
        {"t_float4", 0.5, {}},
        {"t_bool", true, {}},
        {"t_bool", false, {}},
        {"t_bytea", TBytes{std::string("\0a\0\xff\x01", 5)}, {}},
        {"t_bytea", TBytes{}, {}},
        {"t_bytea", TBytes{AllBytes(1 << 20)}, {}},
        {"t_date", TDate{2024, 2, 29}, {}},
        {"t_date", TDate{1, 1, 1}, {}},
        {"t_date", TDate{9999, 12, 31}, {}},
        {"t_time", TTime{23, 59, 59, 999999}, {}},
        {"t_time", TTime{0, 0, 0, 1}, {}},
        {"t_ts", TDateTime{{2024, 2, 29}, {13, 45, 7, 123456}}, {}},
        {"t_ts", TDateTime{{1, 1, 1}, {0, 0, 0, 0}}, {}},
        {"t_tstz", TDateTime{{2024, 12, 31}, {23, 59, 59, 654321}}, {}},
        {"t_uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", {}},
        {"t_json", "{\"a\":[1, 2.50, \"\xF0\x9F\x98\x80\"]}", {}},
    };

    // The index serves as the key and as the trace number, so a failure points at its case.
    for (size_t i = 0; i < cases.size(); ++i) {
        const RoundTrip& c = cases[i];
        SCOPED_TRACE(std::string(c.column) + " case " + std::to_string(i));
        const std::string column = c.column;
        // Only the column name is spliced into the SQL; both values travel as bound parameters,
        // and the statement is prepared per case because the column changes.
        auto insert = db->Prepare("INSERT INTO exact (k, " + column + ") VALUES ($1, $2)");
        // ASSERT stops the test here, since executing with a wrong parameter count would only
        // cloud the failure.
        ASSERT_EQ(insert->ParamCount(), 2);
        EXPECT_EQ(insert->Execute({static_cast<int64_t>(i), c.bound}), 1);
        // The read uses a literal key and no parameters, so only the write path goes through
        // binding.
        TVariant read = pgtest::Scalar(*db, "SELECT " + column + " FROM exact WHERE k = " + std::to_string(i));
        EXPECT_EQ(read, c.expected.IsNull() ? c.bound : c.expected);
    }
}

// A statement keeps its parameter buffers from one execution to the next: each value is
// spelt afresh, whatever longer or other-typed value the parameter held before.
TEST_F(PgValues, ReusedParametersSpellEveryValueAfresh) {
    db->Execute("CREATE TABLE reused (k int, t text, n int)");
    auto insert = db->Prepare("INSERT INTO reused VALUES ($1, $2, $3)");
    // The values bound to the text column t and the int column n, and what each column reads back.
    struct Row {
        TVariant text, number;
        TVariant textRead, numberRead;
    };
    // Row 0 spells a timestamp into t and true into n (read as 1); row 1 then spells a shorter
    // date, so leftover bytes from the longer value would show. NULLs in rows 3 and 5 sit between
    // typed values, and row 2 reads true back from t as "True".
    const std::vector<Row> rows = {
        {TDateTime{{2024, 2, 29}, {13, 45, 7, 123456}}, true, "2024-02-29 13:45:07.123456", int64_t{1}},
        {TDate{2024, 3, 1}, false, "2024-03-01", int64_t{0}},
        {true, int64_t{-7}, "True", int64_t{-7}},
        {2.5, TVariant(), "2.5", TVariant()},
        {TTime{0, 0, 0, 1}, int64_t{42}, "00:00:00.000001", int64_t{42}},
        {TVariant(), int64_t{2147483647}, TVariant(), int64_t{2147483647}},
        {int64_t{-9}, false, "-9", int64_t{0}},
    };
    // Every row goes through the one prepared statement before any read, so each execution reuses
    // what the last one left in the buffers.
    for (size_t k = 0; k < rows.size(); ++k) insert->Execute({static_cast<int64_t>(k), rows[k].text, rows[k].number});
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const std::string where = " FROM reused WHERE k = " + std::to_string(k);
        EXPECT_EQ(pgtest::Scalar(*db, "SELECT t" + where), rows[k].textRead);
        EXPECT_EQ(pgtest::Scalar(*db, "SELECT n" + where), rows[k].numberRead);
    }
}

// Server texts outside what the field types hold stay as text instead of being lost.
TEST_F(PgValues, ValuesBeyondTheFieldTypeArriveAsText) {
    // A server expression and the value the driver must hand back for it.
    struct Case {
        const char* expression;
        TVariant expected;
    };
    // Dates, times, numerics and timestamps outside the field types come back as the server's
    // text; -Infinity fits a double, and 00:30:00.25+05:30 on 2024-01-01 becomes 19:00:00.25 UTC
    // on 2023-12-31.
    const std::vector<Case> cases = {
        {"'infinity'::date", "infinity"},
        {"'0044-03-15 BC'::date", "0044-03-15 BC"},
        {"'24:00:00'::time", "24:00:00"},
        {"'NaN'::numeric", "NaN"},
        {"'-infinity'::timestamp", "-infinity"},
        {"'-Infinity'::float8", -std::numeric_limits<double>::infinity()},
        {"'2024-01-01 00:30:00.25+05:30'::timestamptz", TDateTime{{2023, 12, 31}, {19, 0, 0, 250000}}},
        {"'\\x00ff'::bytea", TBytes{std::string("\0\xff", 2)}},
        {"9223372036854775807::bigint", std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(pgtest::Scalar(*db, std::string("SELECT ") + c.expression), c.expected);
    }
}

TEST_F(PgValues, TimestamptzIsReadAsUtcWhateverTheSessionTimeZone) {
    db->Execute("CREATE TABLE zoned (v timestamptz)");
    // The +02 offset fixes the stored instant at 10:00:00.5 UTC.
    db->Execute("INSERT INTO zoned VALUES ('2024-06-01 12:00:00.5+02')");
    // The zone changes only after the row is stored, so the server now renders that instant in New
    // York time, yet the read must still be UTC.
    db->Execute("SET TimeZone = 'America/New_York'");
    const TDateTime utc{{2024, 6, 1}, {10, 0, 0, 500000}};
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT v FROM zoned"), TVariant(utc));
    // and a bound value means UTC too, so it round-trips
    db->Prepare("INSERT INTO zoned VALUES ($1)")->Execute({utc});
    // Two rows match because the literal row and the bound row hold the same instant.
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT count(*) FROM zoned WHERE v = '2024-06-01 10:00:00.5+00'"),
              TVariant(int64_t{2}));
}

TEST_F(PgValues, TextWithNulByteIsRefusedNotCutShort) {
    db->Execute("CREATE TABLE nul_text (v text)");
    auto insert = db->Prepare("INSERT INTO nul_text VALUES ($1)");
    // A PostgreSQL text value cannot hold a NUL byte, so the driver throws instead of sending only
    // "ab".
    EXPECT_THROW(insert->Execute({std::string("ab\0cd", 5)}), drivers::DriverError);
    // The failed execution leaves the table empty.
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT count(*) FROM nul_text"), TVariant(int64_t{0}));
}

}  // namespace
