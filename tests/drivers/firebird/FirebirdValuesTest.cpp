// Every kind of value goes in through a prepared statement and comes back exactly, on
// an embedded database and through the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirebirdTestDatabase.h"
#include "VariantPrinter.h"

namespace {

using firebirdtest::Access;

// Firebird 3 keeps NUMERIC and DECIMAL in 64-bit integers: 18 digits at most.
const char* const kTable = "CREATE TABLE exact ("
                           " id INTEGER NOT NULL PRIMARY KEY,"
                           " i16 SMALLINT, i32 INTEGER, i64 BIGINT,"
                           " n184 NUMERIC(18,4), d152 DECIMAL(15,2), n52 NUMERIC(5,2),"
                           " f64 DOUBLE PRECISION, f32 FLOAT,"
                           " vc VARCHAR(20), ch CHAR(5), memo BLOB SUB_TYPE TEXT, bin BLOB SUB_TYPE BINARY,"
                           " octets VARCHAR(8) CHARACTER SET OCTETS,"
                           " d DATE, t TIME, ts TIMESTAMP, b BOOLEAN)";
// The column list shared by the INSERT and the SELECT, in table order. kColumnCount counts it with
// id included, and each Case supplies one value fewer.
const char* const kColumns = "id, i16, i32, i64, n184, d152, n52, f64, f32, vc, ch, memo, bin, octets, d, t, ts, b";
constexpr size_t kColumnCount = 18;

// Byte i is i * 7 mod 256. Because 7 and 256 share no factor, every run of 256 bytes holds each
// value once: 0, 7, ... 252, 3, 10 and so on.
std::string AllBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

// Each repeat is one 1-, 2-, 3- and 4-byte character, ten bytes in all, so the text is 175,000
// bytes.
std::string LongText() {
    std::string text;
    // 70,000 characters of one to four bytes each.
    for (int i = 0; i < 17500; ++i) text += "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
    return text;
}

// Where out is given it differs from in only where storage changes the value, such as CHAR
// padding, decimal rounding or type conversion.
struct Case {
    const char* what;
    std::vector<TVariant> in;   // without the id
    std::vector<TVariant> out;  // as read back; empty: the same as `in`
};

// Worked conversions: CHAR(5) pads "" to five spaces and "z" to "z    ". NUMERIC(18,4) rounds
// 1.23456 to 1.2346, and DECIMAL(15,2) rounds -1.005 to -1.01. NUMERIC(5,2) holds 21474836.47,
// which is 2147483647 at scale 2. The TIME 13:45:07.123456 comes back as .123400, cut off rather
// than rounded up to .123500. In the last case, true into INTEGER reads as 1 and a TDate into
// TIMESTAMP reads as midnight.
std::vector<Case> Cases() {
    const TVariant null;
    return {
        {"all NULL", std::vector<TVariant>(kColumnCount - 1), {}},
        {"empty text and bytes are not NULL",
         {null, null, null, null, null, null, null, null, "", "", "", TBytes{""}, TBytes{""}, null, null, null, null},
         {null, null, null, null, null, null, null, null, "", "     ", "", TBytes{""}, TBytes{""}, null, null, null,
          null}},
        {"largest values",
         {int64_t{32767}, int64_t{2147483647}, INT64_MAX, TDecimal{"922337203685477.5807"},
          TDecimal{"9999999999999.99"}, TDecimal{"21474836.47"}, 1.7976931348623157e308, 1.5, "x", "abcde", "x",
          TBytes{"x"}, TBytes{"12345678"}, TDate{9999, 12, 31}, TTime{23, 59, 59, 999900},
          TDateTime{{9999, 12, 31}, {23, 59, 59, 999900}}, true},
         {}},
        {"smallest values",
         {int64_t{-32768}, int64_t{-2147483647 - 1}, INT64_MIN, TDecimal{"-922337203685477.5808"}, TDecimal{"-0.01"},
          TDecimal{"-21474836.48"}, -4.9e-324, -0.25, "y", "z", "y", TBytes{"y"}, TBytes{""}, TDate{1, 1, 1},
          TTime{0, 0, 0, 0}, TDateTime{{1, 1, 1}, {0, 0, 0, 0}}, false},
         {int64_t{-32768}, int64_t{-2147483647 - 1}, INT64_MIN, TDecimal{"-922337203685477.5808"}, TDecimal{"-0.01"},
          TDecimal{"-21474836.48"}, -4.9e-324, -0.25, "y", "z    ", "y", TBytes{"y"}, TBytes{""}, TDate{1, 1, 1},
          TTime{0, 0, 0, 0}, TDateTime{{1, 1, 1}, {0, 0, 0, 0}}, false}},
        {"decimals keep their scale, excess digits round half away from zero",
         {null, null, null, TDecimal{"1.23456"}, TDecimal{"-1.005"}, TDecimal{"0"}, 0.1, null, null, null, null, null,
          null, null, null, null, null},
         {null, null, null, TDecimal{"1.2346"}, TDecimal{"-1.01"}, TDecimal{"0.00"}, 0.1, null, null, null, null, null,
          null, null, null, null, null}},
        {"UTF-8 with four-byte characters; CHAR pads to its characters",
         {null, null, null, null, null, null, null, null,
          "Gr\xC3\xBC\xC3\x9F"
          "e \xF0\x9F\x98\x80 \xE6\x97\xA5",
          "\xC3\xA9\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89 f\xC3\xAAte", null, null, null, null, null, null},
         {null, null, null, null, null, null, null, null,
          "Gr\xC3\xBC\xC3\x9F"
          "e \xF0\x9F\x98\x80 \xE6\x97\xA5",
          "\xC3\xA9\xF0\x9F\x98\x80   ", "\xF0\x9F\x8E\x89 f\xC3\xAAte", null, null, null, null, null, null}},
        {"blobs of any size, every byte value; a text blob of 70,000 characters",
         {null, null, null, null, null, null, null, null, null, null, LongText(), TBytes{AllBytes(1 << 20)},
          TBytes{std::string("\0\xFF\0\x01", 4)}, null, null, null, null},
         {}},
        {"fractions of a second to the 1/10000 s Firebird keeps",
         {null, null, null, null, null, null, null, null, null, null, null, null, null, TDate{2024, 2, 29},
          TTime{13, 45, 7, 123456}, TDateTime{{1858, 11, 17}, {0, 0, 0, 100}}, null},
         {null, null, null, null, null, null, null, null, null, null, null, null, null, TDate{2024, 2, 29},
          TTime{13, 45, 7, 123400}, TDateTime{{1858, 11, 17}, {0, 0, 0, 100}}, null}},
        {"values of another kind are converted by the server",
         {TDecimal{"12"}, "42", true, int64_t{7}, 2.5, "3.14", int64_t{1}, int64_t{5}, int64_t{99}, null,
          TDecimal{"1.50"}, "text", null, "2000-01-02", "10:11:12.5", TDate{2000, 1, 2}, int64_t{1}},
         {int64_t{12}, int64_t{42}, int64_t{1}, TDecimal{"7.0000"}, TDecimal{"2.50"}, TDecimal{"3.14"}, 1.0, 5.0, "99",
          null, "1.50", TBytes{"text"}, null, TDate{2000, 1, 2}, TTime{10, 11, 12, 500000},
          TDateTime{{2000, 1, 2}, {0, 0, 0, 0}}, true}},
    };
}

class FirebirdValues : public ::testing::TestWithParam<Access> {};

// Each case becomes one row whose id is its index, so reading back ORDER BY id lines rows up with
// cases. The id in column 0 is skipped, and column c is compared with expected[c - 1].
TEST_P(FirebirdValues, EveryValueComesBackExactly) {
    auto connection = firebirdtest::OpenNewDatabase(GetParam(), "values");
    connection->Execute(kTable);
    auto insert = connection->Prepare(std::string("INSERT INTO exact (") + kColumns +
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // All 18 placeholders must be reported as parameters.
    ASSERT_EQ(insert->ParamCount(), static_cast<int>(kColumnCount));

    const std::vector<Case> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<TVariant> params{static_cast<int64_t>(i)};
        params.insert(params.end(), cases[i].in.begin(), cases[i].in.end());
        EXPECT_EQ(insert->Execute(params), 1) << cases[i].what;
    }

    const auto rows = firebirdtest::Rows(*connection, std::string("SELECT ") + kColumns + " FROM exact ORDER BY id");
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::vector<TVariant>& expected = cases[i].out.empty() ? cases[i].in : cases[i].out;
        ASSERT_EQ(rows[i].size(), kColumnCount);
        for (size_t c = 1; c < kColumnCount; ++c)
            EXPECT_EQ(rows[i][c], expected[c - 1]) << cases[i].what << ", column " << c;
    }
}

// Turns an outcome into "message [code]", the same form as a refusal caught directly. A null
// outcome gives an empty string, which the test expects for every row that was not refused.
std::string RefusalOf(const std::exception_ptr& outcome) {
    if (!outcome) return {};
    try {
        std::rethrow_exception(outcome);
    } catch (const drivers::DriverError& e) {
        return std::string(e.what()) + " [" + e.Code() + "]";
    }
}

// Rows sent together, several to a statement, store what each row sent alone stores;
// refused rows among them are the only ones refused, each in the words it gets alone.
TEST_P(FirebirdValues, RowsSentTogetherStoreWhatEachRowAloneStores) {
    auto connection = firebirdtest::OpenNewDatabase(GetParam(), "together");
    connection->Execute(kTable);
    const std::string values = "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
    auto insert = connection->Prepare(std::string("INSERT INTO exact (") + kColumns + ") VALUES (" + values + ")");
    drivers::InsertTarget target{"exact", {}};
    // Upper-case names, in the same order as kColumns and the placeholders.
    for (std::string column : {"ID", "I16", "I32", "I64", "N184", "D152", "N52", "F64", "F32", "VC", "CH", "MEMO",
                               "BIN", "OCTETS", "D", "T", "TS", "B"})
        target.columns.push_back(column);

    // Enough copies of every case for several statements' worth of rows and some over. The
    // refused rows come after the first few dozen, which the split at a refusal keeps
    // together.
    const std::vector<Case> cases = Cases();
    std::vector<std::vector<TVariant>> rows;
    std::vector<const Case*> expected;
    // Nine copies of the nine cases make 81 rows with ids 0 to 80. expected records which case
    // each row came from.
    for (int copy = 0; copy < 9; ++copy) {
        for (const Case& c : cases) {
            rows.push_back({static_cast<int64_t>(rows.size())});
            rows.back().insert(rows.back().end(), c.in.begin(), c.in.end());
            expected.push_back(&c);
        }
    }
    // Row 41 takes id 3, which row 3 already has. Row 50 puts 21 characters into index 10, ch
    // CHAR(5). Row 70 puts text into index 14, d DATE.
    const size_t duplicate = 41, tooLong = 50, notADate = 70;
    rows[duplicate][0] = int64_t{3};
    rows[tooLong][10] = std::string(21, 'x');
    rows[notADate][14] = "not a date";
    std::vector<const std::vector<TVariant>*> sent;
    for (const auto& row : rows) sent.push_back(&row);

    // Auto-commit is off around the call, and everything accepted is committed in one go
    // afterwards.
    connection->SetAutoCommit(false);
    const auto outcomes = connection->InsertEachInSavepoint(target, *insert, sent, "row");
    connection->Commit();
    connection->SetAutoCommit(true);

    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i != duplicate && i != tooLong && i != notADate) {
            EXPECT_EQ(RefusalOf(outcomes[i]), "") << "row " << i;
            continue;
        }
        // Each refused row is retried on its own under auto-commit; each retry fails again, so
        // nothing is added. The batch outcome must match that lone refusal word for word.
        std::string alone;
        try {
            insert->Execute(rows[i]);
        } catch (const drivers::DriverError& e) {
            alone = std::string(e.what()) + " [" + e.Code() + "]";
        }
        EXPECT_NE(alone, "") << "row " << i;
        EXPECT_EQ(RefusalOf(outcomes[i]), alone) << "row " << i;
    }

    const auto stored = firebirdtest::Rows(*connection, std::string("SELECT ") + kColumns + " FROM exact ORDER BY id");
    // 81 rows less the 3 refused leaves 78. Each is compared with the case its id points back to.
    ASSERT_EQ(stored.size(), rows.size() - 3);
    for (const auto& row : stored) {
        const size_t i = static_cast<size_t>(row[0].GetInteger());
        const std::vector<TVariant>& want = expected[i]->out.empty() ? expected[i]->in : expected[i]->out;
        for (size_t c = 1; c < kColumnCount; ++c)
            EXPECT_EQ(row[c], want[c - 1]) << expected[i]->what << ", row " << i << ", column " << c;
    }
}

// A blob value goes in one of two ways, by its size and the blob's character set; both
// store the same bytes. The sizes straddle the longest value the short way takes, and
// rows of one statement switch between ways and NULLs.
TEST_P(FirebirdValues, BlobsOfEverySizeAndCharacterSetComeBackExactly) {
    auto connection = firebirdtest::OpenNewDatabase(GetParam(), "blobs");
    connection->Execute("CREATE TABLE blobs (id INTEGER NOT NULL PRIMARY KEY, memo BLOB SUB_TYPE TEXT,"
                        " bin BLOB SUB_TYPE BINARY, raw BLOB SUB_TYPE TEXT CHARACTER SET NONE)");
    auto insert = connection->Prepare("INSERT INTO blobs (id, memo, bin, raw) VALUES (?, ?, ?, ?)");
    const std::string smile = "\xF0\x9F\x98\x80";
    const TVariant null;
    std::string highBytes;
    // highBytes holds 128 to 255 and starts with a stray continuation byte, so it is not valid
    // UTF-8. It goes only into bin and raw.
    for (int i = 128; i < 256; ++i) highBytes += static_cast<char>(i);
    // bin gets 32767 and then 32768 bytes. memo gets 32763 or 32764 'a's plus a four-byte
    // character, 32767 and 32768 bytes in all, so each column crosses the same size.
    const std::vector<std::vector<TVariant>> rows = {
        {"\xC3\xA9", TBytes{AllBytes(32767)}, TBytes{highBytes}},
        {null, TBytes{AllBytes(32768)}, null},
        {std::string(32763, 'a') + smile, null, TBytes{AllBytes(32767)}},
        {std::string(32764, 'a') + smile, TBytes{""}, TBytes{""}},
        // the edges of what UTF-8 may hold: a NUL, U+FFFF, U+10FFFF
        {std::string("\0\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 8), TBytes{highBytes}, TBytes{AllBytes(32768)}},
        {null, null, null},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<TVariant> params{static_cast<int64_t>(i)};
        params.insert(params.end(), rows[i].begin(), rows[i].end());
        EXPECT_EQ(insert->Execute(params), 1) << "row " << i;
    }

    // NONE text read as the bytes it holds
    const auto stored =
        firebirdtest::Rows(*connection, "SELECT memo, bin, CAST(raw AS BLOB SUB_TYPE BINARY) FROM blobs ORDER BY id");
    ASSERT_EQ(stored.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t c = 0; c < rows[i].size(); ++c)
            EXPECT_EQ(stored[i][c], rows[i][c]) << "row " << i << ", column " << c;
}

// Every test runs twice, once per Access, named Embedded and Server.
INSTANTIATE_TEST_SUITE_P(Access, FirebirdValues, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Embedded ? "Embedded" : "Server"; });

}  // namespace
