// Result columns are described from the declared types of the table, so that the field
// type holds every value the column can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "SqliteTestFiles.h"

namespace {

// The four-iterator std::equal returns false when the lengths differ; the cast to unsigned char
// keeps toupper away from negative char values.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// A declared column type and the field type, size, precision and scale it must yield, zero where a
// measure does not apply.
struct TypeCase {
    const char* declared;
    TFieldType fieldType;
    int size;
    int precision;
    int scale;
};

TEST(SqliteColumnTypes, DeclaredTypesMapToFieldTypes) {
    // A length in parentheses gives ftString with that size, even padded as in "nvarchar( 7 )"; no
    // length gives ftMemo. DECIMAL(12,2) yields precision 12 and scale 2, bare NUMERIC yields
    // zeros, and VARBINARY(16) stays ftBlob with size 0.
    const TypeCase cases[] = {
        {"INTEGER", ftLargeint, 0, 0, 0},
        {"int", ftLargeint, 0, 0, 0},
        {"SMALLINT", ftLargeint, 0, 0, 0},
        {"BIGINT", ftLargeint, 0, 0, 0},
        {"VARCHAR(40)", ftString, 40, 0, 0},
        {"nvarchar( 7 )", ftString, 7, 0, 0},
        {"CHARACTER(3)", ftString, 3, 0, 0},
        {"VARCHAR", ftMemo, 0, 0, 0},
        {"TEXT", ftMemo, 0, 0, 0},
        {"CLOB", ftMemo, 0, 0, 0},
        {"BLOB", ftBlob, 0, 0, 0},
        {"VARBINARY(16)", ftBlob, 0, 0, 0},
        {"REAL", ftFloat, 0, 0, 0},
        {"DOUBLE PRECISION", ftFloat, 0, 0, 0},
        {"FLOAT", ftFloat, 0, 0, 0},
        {"DECIMAL(12,2)", ftFMTBcd, 0, 12, 2},
        {"NUMERIC(38, 10)", ftFMTBcd, 0, 38, 10},
        {"NUMERIC", ftFMTBcd, 0, 0, 0},
        {"BOOLEAN", ftBoolean, 0, 0, 0},
        {"DATE", ftDate, 0, 0, 0},
        {"DATETIME", ftDateTime, 0, 0, 0},
        {"TIMESTAMP", ftDateTime, 0, 0, 0},
        {"TIME", ftTime, 0, 0, 0},
        {"UUID", ftMemo, 0, 0, 0},
    };
    TempDatabase db;
    auto connection = db.Connect();
    // One table holds a column cN per case, with a comma before every column after the first.
    std::string create = "CREATE TABLE typed (";
    for (size_t i = 0; i < std::size(cases); ++i)
        create += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].declared;
    connection->Execute(create + ")");

    auto result = connection->Execute("SELECT * FROM typed");
    ASSERT_EQ(result->Columns().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const drivers::ColumnInfo& column = result->Columns()[i];
        SCOPED_TRACE(cases[i].declared);
        EXPECT_EQ(column.name, "c" + std::to_string(i));
        // nativeType keeps the declared text as written, compared here without regard to case.
        EXPECT_TRUE(EqualIgnoringCase(column.nativeType, cases[i].declared)) << column.nativeType;
        // Compared through FieldTypeName, so a mismatch prints as type names.
        EXPECT_EQ(FieldTypeName(column.fieldType), std::string(FieldTypeName(cases[i].fieldType)));
        EXPECT_EQ(column.size, cases[i].size);
        EXPECT_EQ(column.precision, cases[i].precision);
        EXPECT_EQ(column.scale, cases[i].scale);
    }
}

TEST(SqliteColumnTypes, TableColumnFactsAndExpressions) {
    TempDatabase db;
    auto connection = db.Connect();
    connection->Execute("CREATE TABLE facts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, note TEXT, "
                        "twice INTEGER GENERATED ALWAYS AS (id * 2))");
    connection->Execute("INSERT INTO facts (name) VALUES ('a')");

    // Four table columns, followed by five expressions that have no declared type.
    auto result = connection->Execute("SELECT id, name, note, twice, 1 + 1, 'x', 2.5, x'00', NULL FROM facts");
    const auto& columns = result->Columns();
    ASSERT_EQ(columns.size(), 9u);
    EXPECT_TRUE(columns[0].autoIncrement);
    EXPECT_EQ(columns[0].fieldType, ftLargeint);  // the key's values are kept, never renumbered
    EXPECT_FALSE(columns[1].nullable);
    EXPECT_TRUE(columns[2].nullable);
    EXPECT_FALSE(columns[2].autoIncrement);
    // A generated column cannot be written, so it is read-only, unlike the plain column name.
    EXPECT_TRUE(columns[3].readOnly);
    EXPECT_FALSE(columns[1].readOnly);

    // Expressions take their type from the first row's value.
    const TFieldType expressionTypes[] = {ftLargeint, ftMemo, ftFloat, ftBlob, ftMemo};
    // 1 + 1 gives ftLargeint, 'x' gives ftMemo, 2.5 gives ftFloat, x'00' gives ftBlob, and NULL
    // falls to ftMemo.
    for (size_t i = 0; i < std::size(expressionTypes); ++i)
        EXPECT_EQ(FieldTypeName(columns[4 + i].fieldType), std::string(FieldTypeName(expressionTypes[i]))) << i;

    std::vector<TVariant> row;
    // The single row: id 1, and twice is computed as 2.
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row, (std::vector<TVariant>{int64_t{1}, "a", TVariant(), int64_t{2}, int64_t{2}, "x", 2.5,
                                          TBytes{std::string(1, '\0')}, TVariant()}));
    // Once the rows are exhausted, Next keeps returning false.
    EXPECT_FALSE(result->Next(row));
    EXPECT_FALSE(result->Next(row));
}

}  // namespace
