// Result columns as the table-model builder sees them through one-row SELECTs.
#include "MyTestSupport.h"

namespace {

using mytest::MyTest;

// One column's description as the driver must report it. size is zero for types without a length.
// Precision and scale are zero except on decimals: decimal(15,2) gives 15 and 2, and bigint
// unsigned gives 20 and 0.
struct Expected {
    const char* name;
    TFieldType type;
    int size, precision, scale;
    bool nullable, autoIncrement;
};

// Compares every described property of one column. SCOPED_TRACE tags each failure with the column
// name. Types are compared through FieldTypeName, so a mismatch prints names rather than numbers.
// No column may be reported read-only.
void ExpectColumn(const drivers::ColumnInfo& actual, const Expected& e) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(actual.name, e.name);
    EXPECT_STREQ(FieldTypeName(actual.fieldType), FieldTypeName(e.type));
    EXPECT_EQ(actual.size, e.size);
    EXPECT_EQ(actual.precision, e.precision);
    EXPECT_EQ(actual.scale, e.scale);
    EXPECT_EQ(actual.nullable, e.nullable);
    EXPECT_EQ(actual.autoIncrement, e.autoIncrement);
    EXPECT_FALSE(actual.readOnly);
}

TEST_F(MyTest, ColumnsAreDescribedFromTheServersFieldDescription) {
    db->Execute(
        "CREATE TABLE described (id bigint AUTO_INCREMENT PRIMARY KEY, name varchar(40) NOT NULL,"
        " latin varchar(10) CHARACTER SET latin1, code char(3), memo text, doc json, amount decimal(15,2),"
        " udec decimal(10,0) unsigned, tiny tinyint, flag boolean, small smallint, usmall smallint unsigned,"
        " medium mediumint, whole int, uwhole int unsigned, ubig bigint unsigned, real_ double, bits bit(8),"
        " bit1 bit(1), photo blob, raw varbinary(16), fixed binary(4), born date, at time(3), stamp datetime(6),"
        " ts timestamp NULL, yr year, colour enum('red','green'))");
    // Listed in the CREATE TABLE order, since columns are checked by position. Unsigned types
    // widen one step: smallint unsigned becomes ftInteger, int unsigned ftLargeint, and bigint
    // unsigned ftFMTBcd of precision 20. boolean and bit(1) are ftBoolean, while bit(8) is
    // ftLargeint. The enum's size 5 is the length of its longest member, 'green'.
    const std::vector<Expected> expected = {
        {"id", ftAutoInc, 0, 0, 0, false, true},      {"name", ftString, 40, 0, 0, false, false},
        {"latin", ftString, 10, 0, 0, true, false},   {"code", ftFixedChar, 3, 0, 0, true, false},
        {"memo", ftMemo, 0, 0, 0, true, false},       {"doc", ftMemo, 0, 0, 0, true, false},
        {"amount", ftFMTBcd, 0, 15, 2, true, false},  {"udec", ftFMTBcd, 0, 10, 0, true, false},
        {"tiny", ftSmallint, 0, 0, 0, true, false},   {"flag", ftBoolean, 0, 0, 0, true, false},
        {"small", ftSmallint, 0, 0, 0, true, false},  {"usmall", ftInteger, 0, 0, 0, true, false},
        {"medium", ftInteger, 0, 0, 0, true, false},  {"whole", ftInteger, 0, 0, 0, true, false},
        {"uwhole", ftLargeint, 0, 0, 0, true, false}, {"ubig", ftFMTBcd, 0, 20, 0, true, false},
        {"real_", ftFloat, 0, 0, 0, true, false},     {"bits", ftLargeint, 0, 0, 0, true, false},
        {"bit1", ftBoolean, 0, 0, 0, true, false},    {"photo", ftBlob, 0, 0, 0, true, false},
        {"raw", ftVarBytes, 16, 0, 0, true, false},   {"fixed", ftBytes, 4, 0, 0, true, false},
        {"born", ftDate, 0, 0, 0, true, false},       {"at", ftTime, 0, 0, 0, true, false},
        {"stamp", ftDateTime, 0, 0, 0, true, false},  {"ts", ftDateTime, 0, 0, 0, true, false},
        {"yr", ftSmallint, 0, 0, 0, true, false},     {"colour", ftString, 5, 0, 0, true, false},
    };
    // LIMIT 0 returns no rows, so Columns() comes from the field description alone. The size
    // assertion stops the loop from indexing past either vector.
    auto result = db->Execute("SELECT * FROM described LIMIT 0");
    ASSERT_EQ(result->Columns().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectColumn(result->Columns()[i], expected[i]);

    // one probe per column, as the table-model builder sends them
    for (const Expected& e : expected) {
        // Each single-column probe must describe its column exactly as the full SELECT did at that
        // position.
        auto probe = db->Execute(std::string("SELECT `") + e.name + "` FROM described LIMIT 1");
        ASSERT_EQ(probe->Columns().size(), 1u);
        ExpectColumn(probe->Columns()[0], e);
    }
}

}  // namespace
