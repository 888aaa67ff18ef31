// Every value goes in through a prepared statement with bound values and comes back
// exactly, typed to its column.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "SqliteTestFiles.h"

namespace {

struct ExactCase {
    const char* column;
    TVariant value;
    TVariant expected;  // what reads back (same as value unless SQLite stores it otherwise)
};

class SqliteExactness : public ::testing::Test {
protected:
    // gtest builds a new fixture per test, so each test gets its own file and a fresh table exact.
    void SetUp() override {
        connection_ = db_.Connect();
        connection_->Execute("CREATE TABLE exact (id INTEGER PRIMARY KEY, i BIGINT, d DECIMAL(18,4), f DOUBLE, t TEXT, "
                             "v VARCHAR(20), b BLOB, flag BOOLEAN, day DATE, clock TIME, stamp TIMESTAMP)");
    }

    // Inserts the value into one column through a prepared statement, using the driver's own
    // marker. It reads back the row with the largest id, since SQLite gives each new INTEGER
    // PRIMARY KEY row an id above the existing maximum and these tests delete nothing.
    TVariant RoundTrip(const std::string& column, const TVariant& value) {
        auto insert =
            connection_->Prepare("INSERT INTO exact (" + column + ") VALUES (" + connection_->ParameterMarker(0) + ")");
        EXPECT_EQ(insert->Execute({value}), 1);
        TVariant id = ScalarOf(*connection_, "SELECT max(id) FROM exact");
        return ScalarOf(*connection_, "SELECT " + column + " FROM exact WHERE id = " + id.ToString());
    }

    // Members are destroyed in reverse order, so connection_ closes before db_ removes the file.
    TempDatabase db_;
    std::unique_ptr<drivers::Connection> connection_;
};

TEST_F(SqliteExactness, ValuesComeBackExactlyAndTyped) {
    // The cases cover BIGINT extremes, NULLs, DECIMAL(18,4) padding 42 to 42.0000, a text with
    // quotes and emoji, digits kept as text in VARCHAR, a blob with NULs, and date and time values
    // with microseconds.
    const ExactCase cases[] = {
        {"i", TVariant(std::numeric_limits<int64_t>::max()), TVariant(std::numeric_limits<int64_t>::max())},
        {"i", TVariant(std::numeric_limits<int64_t>::min()), TVariant(std::numeric_limits<int64_t>::min())},
        {"i", TVariant(), TVariant()},
        {"d", TVariant(TDecimal{"-12345678901.2345"}), TVariant(TDecimal{"-12345678901.2345"})},
        // SQLite keeps the number as a double; the column's scale restores the zeros.
        {"d", TVariant(TDecimal{"123.4500"}), TVariant(TDecimal{"123.4500"})},
        {"d", TVariant(TDecimal{"0.0001"}), TVariant(TDecimal{"0.0001"})},
        {"d", TVariant(TDecimal{"42"}), TVariant(TDecimal{"42.0000"})},
        {"f", TVariant(0.1), TVariant(0.1)},
        {"f", TVariant(-1.7976931348623157e308), TVariant(-1.7976931348623157e308)},
        {"t", TVariant(""), TVariant("")},
        {"t", TVariant(), TVariant()},
        {"t", TVariant("O'Neil \"quoted\" \xF0\x9F\x98\x80 \xC3\xBC"),
         TVariant("O'Neil \"quoted\" \xF0\x9F\x98\x80 \xC3\xBC")},
        {"v", TVariant("12345"), TVariant("12345")},  // text column: digits stay text
        {"b", TVariant(TBytes{std::string("\0\x01\xFFz\0", 5)}), TVariant(TBytes{std::string("\0\x01\xFFz\0", 5)})},
        {"b", TVariant(TBytes{}), TVariant(TBytes{})},
        {"flag", TVariant(true), TVariant(true)},
        {"flag", TVariant(false), TVariant(false)},
        {"day", TVariant(TDate{2024, 2, 29}), TVariant(TDate{2024, 2, 29})},
        {"clock", TVariant(TTime{13, 45, 7, 123456}), TVariant(TTime{13, 45, 7, 123456})},
        {"stamp", TVariant(TDateTime{{1999, 12, 31}, {23, 59, 59, 1}}),
         TVariant(TDateTime{{1999, 12, 31}, {23, 59, 59, 1}})},
        {"stamp", TVariant(TDateTime{{2024, 1, 2}, {0, 0, 0, 0}}), TVariant(TDateTime{{2024, 1, 2}, {0, 0, 0, 0}})},
    };
    // Each case writes a new row, so the cases do not disturb one another.
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.value.ToString());
        EXPECT_EQ(RoundTrip(c.column, c.value), c.expected);
    }
}

// 1.5 in BIGINT reads back as "1.5", and 2 in BOOLEAN as "2", since neither field type can hold
// it; bytes in a TEXT column stay bytes.
TEST_F(SqliteExactness, ValuesThatDoNotFitTheirColumnArriveAsText) {
    // SQLite stores whatever it is given; the driver must hand it on, not drop or alter it.
    const ExactCase cases[] = {
        {"i", TVariant("not a number"), TVariant("not a number")},
        {"i", TVariant(1.5), TVariant("1.5")},
        {"flag", TVariant(int64_t{2}), TVariant("2")},
        {"day", TVariant("sometime in May"), TVariant("sometime in May")},
        {"stamp", TVariant("2024-02-29T10:00:00+02:00"), TVariant("2024-02-29T10:00:00+02:00")},
        {"d", TVariant("n/a"), TVariant("n/a")},
        {"t", TVariant(TBytes{std::string("\0\xFE", 2)}), TVariant(TBytes{std::string("\0\xFE", 2)})},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.value.ToString());
        EXPECT_EQ(RoundTrip(c.column, c.value), c.expected);
    }
}

// Rows are read into one vector, each row's values taking the buffers of the row before:
// whatever a column held in one row, the next row's value arrives whole and typed.
TEST_F(SqliteExactness, RowsReadIntoOneBufferEachArriveWhole) {
    // Each column changes kind from row to row: t takes text, then an integer, then a short text,
    // then NULL, and d takes a decimal, then "n/a", then NULL, so a value cannot lean on what its
    // buffer held before.
    const std::vector<std::vector<TVariant>> rows = {
        {TVariant("a longer text that leaves room behind"), TVariant(TDecimal{"-12345678901.2345"}),
         TVariant(TBytes{std::string("\0\x01\xFFz\0", 5)}), TVariant(TDate{2024, 2, 29})},
        {TVariant(int64_t{5}), TVariant("n/a"), TVariant(TBytes{}), TVariant("sometime in May")},
        {TVariant("x"), TVariant(), TVariant(), TVariant(TDate{1, 1, 1})},
        {TVariant(), TVariant(TDecimal{"0.5000"}), TVariant(TBytes{"ab"}), TVariant()},
    };
    auto insert = connection_->Prepare("INSERT INTO exact (t, d, b, day) VALUES (" + connection_->ParameterMarker(0) +
                                       ", " + connection_->ParameterMarker(1) + ", " + connection_->ParameterMarker(2) +
                                       ", " + connection_->ParameterMarker(3) + ")");
    for (const auto& row : rows) insert->Execute(row);
    auto result = connection_->Execute("SELECT t, d, b, day FROM exact ORDER BY id");
    // The one vector is handed to every Next call, so each row overwrites the previous one.
    std::vector<TVariant> row;
    for (const auto& expected : rows) {
        ASSERT_TRUE(result->Next(row));
        // Column t is TEXT, so a non-text value such as the integer 5 reads back as "5"; NULL and
        // text stay as they are.
        EXPECT_EQ(row, (std::vector<TVariant>{expected[0].IsNull() || expected[0].Type() == TVarType::Text
                                                  ? expected[0]
                                                  : TVariant(expected[0].ToString()),
                                              expected[1], expected[2], expected[3]}));
    }
    EXPECT_FALSE(result->Next(row));
}

// SQLite turns a NaN into NULL; the driver refuses it instead, so no value is lost unseen.
TEST_F(SqliteExactness, NaNIsRefusedRatherThanStoredAsNull) {
    auto insert = connection_->Prepare("INSERT INTO exact (f) VALUES (" + connection_->ParameterMarker(0) + ")");
    // Binding NaN throws before anything is stored.
    EXPECT_THROW(insert->Execute({TVariant(std::numeric_limits<double>::quiet_NaN())}), drivers::DriverError);
    // The refused insert leaves no row.
    EXPECT_EQ(ScalarOf(*connection_, "SELECT count(*) FROM exact"), TVariant(int64_t{0}));
    // -infinity is still accepted and round-trips, so only NaN is refused.
    EXPECT_EQ(RoundTrip("f", TVariant(-std::numeric_limits<double>::infinity())),
              TVariant(-std::numeric_limits<double>::infinity()));
}

}  // namespace
