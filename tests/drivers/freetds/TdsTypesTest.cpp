/*
 * Checks MapTdsColumn, which turns a column description into the ColumnInfo the driver reports.
 * The input holds the client type, the server wire type, the server byte length, precision, scale
 * and identity. A parameterized table drives one test per SQL Server type, and a second test
 * checks the name, nullability and native type name.
 */
#include <gtest/gtest.h>
#include <sybdb.h>

#include "TdsTypes.h"

namespace drivers::freetds {
namespace {

// Server-side wire types as DB-Library's dbtablecolinfo reports them.
enum {
    // Text, binary and text-blob columns share the client types SYBCHAR, SYBBINARY or SYBTEXT.
    // These server codes are what tell VARCHAR, NVARCHAR, CHAR, NCHAR and XML apart in the cases
    // below.
    kGuid = 36,
    kBigVarBinary = 165,
    kBigVarChar = 167,
    kBigBinary = 173,
    kBigChar = 175,
    kNVarChar = 231,
    kNChar = 239,
    kXml = 241
};

// The fields up to identity are the description fed in. fieldType through expectedScale are what
// MapTdsColumn must return, with size 0 where the type has no length.
struct TypeCase {
    const char* declaration;
    int clientType;
    int serverType;
    int serverMaxLength;
    int precision;
    int scale;
    bool identity;
    TFieldType fieldType;
    int size;
    int expectedPrecision;
    int expectedScale;
};

class TdsTypeMapping : public ::testing::TestWithParam<TypeCase> {};

// Every case sets all inputs except nullable, so only the mapping of type, length, precision,
// scale and identity varies.
TEST_P(TdsTypeMapping, GivesAFieldTypeThatHoldsEveryValue) {
    const TypeCase& c = GetParam();
    TdsColumnDescription column;
    column.name = "c";
    column.declaration = c.declaration;
    column.clientType = c.clientType;
    column.serverType = c.serverType;
    column.serverMaxLength = c.serverMaxLength;
    column.precision = c.precision;
    column.scale = c.scale;
    column.identity = c.identity;

    const ColumnInfo info = MapTdsColumn(column);
    // Compares FieldTypeName strings, so a mismatch prints names rather than enum numbers.
    EXPECT_EQ(FieldTypeName(info.fieldType), std::string(FieldTypeName(c.fieldType)));
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.precision, c.expectedPrecision);
    EXPECT_EQ(info.scale, c.expectedScale);
    EXPECT_EQ(info.autoIncrement, c.identity);
    // Identity alone decides both flags: an identity column is auto-increment and read-only, and
    // any other column is neither.
    EXPECT_EQ(info.readOnly, c.identity) << "the server refuses values for identity columns";
}

// Notable cases follow. Money gets fixed precision and scale (19,4 or 10,4) though the description
// says 0. NVARCHAR(50) reports 100 bytes but size 50. Lengths of 2147483647 or 1073741823 give
// memo or blob types with size 0. DATETIMEOFFSET becomes a 34-character string, and a GUID is
// ftGuid of size 36.
INSTANTIATE_TEST_SUITE_P(
    SqlServerTypes, TdsTypeMapping,
    ::testing::Values(TypeCase{"BIT", SYBBIT, SYBBITN, 1, 0, 0, false, ftBoolean, 0, 0, 0},
                      TypeCase{"TINYINT", SYBINT1, SYBINTN, 1, 0, 0, false, ftSmallint, 0, 0, 0},
                      TypeCase{"SMALLINT", SYBINT2, SYBINTN, 2, 0, 0, false, ftSmallint, 0, 0, 0},
                      TypeCase{"INT", SYBINT4, SYBINTN, 4, 0, 0, false, ftInteger, 0, 0, 0},
                      TypeCase{"INT", SYBINT4, SYBINTN, 4, 0, 0, true, ftAutoInc, 0, 0, 0},
                      TypeCase{"BIGINT", SYBINT8, SYBINTN, 8, 0, 0, false, ftLargeint, 0, 0, 0},
                      // ftAutoInc holds 32 bits only: a bigint identity stays ftLargeint.
                      TypeCase{"BIGINT", SYBINT8, SYBINTN, 8, 0, 0, true, ftLargeint, 0, 0, 0},
                      TypeCase{"REAL", SYBREAL, SYBFLTN, 4, 0, 0, false, ftFloat, 0, 0, 0},
                      TypeCase{"FLOAT", SYBFLT8, SYBFLTN, 8, 0, 0, false, ftFloat, 0, 0, 0},
                      TypeCase{"DECIMAL(38,4)", SYBDECIMAL, SYBDECIMAL, 17, 38, 4, false, ftFMTBcd, 0, 38, 4},
                      TypeCase{"NUMERIC(5,0)", SYBNUMERIC, SYBNUMERIC, 5, 5, 0, false, ftFMTBcd, 0, 5, 0},
                      TypeCase{"MONEY", SYBMONEY, SYBMONEYN, 8, 0, 0, false, ftCurrency, 0, 19, 4},
                      TypeCase{"SMALLMONEY", SYBMONEY4, SYBMONEYN, 4, 0, 0, false, ftCurrency, 0, 10, 4},
                      TypeCase{"DATETIME", SYBDATETIME, SYBDATETIMN, 8, 0, 0, false, ftDateTime, 0, 0, 0},
                      TypeCase{"SMALLDATETIME", SYBDATETIME4, SYBDATETIMN, 4, 0, 0, false, ftDateTime, 0, 0, 0},
                      TypeCase{"DATETIME2", SYBMSDATETIME2, SYBMSDATETIME2, 16, 7, 7, false, ftDateTime, 0, 0, 0},
                      TypeCase{"DATE", SYBMSDATE, SYBMSDATE, 16, 0, 0, false, ftDate, 0, 0, 0},
                      TypeCase{"TIME", SYBMSTIME, SYBMSTIME, 16, 7, 7, false, ftTime, 0, 0, 0},
                      TypeCase{"DATETIMEOFFSET", SYBMSDATETIMEOFFSET, SYBMSDATETIMEOFFSET, 16, 7, 7, false, ftString,
                               34, 0, 0},
                      TypeCase{"UNIQUEIDENTIFIER", kGuid, kGuid, 16, 0, 0, false, ftGuid, 36, 0, 0},
                      // Text sizes are characters: UTF-16 columns report twice as many bytes.
                      TypeCase{"VARCHAR(20)", SYBCHAR, kBigVarChar, 20, 0, 0, false, ftString, 20, 0, 0},
                      TypeCase{"NVARCHAR(50)", SYBCHAR, kNVarChar, 100, 0, 0, false, ftWideString, 50, 0, 0},
                      TypeCase{"CHAR(5)", SYBCHAR, kBigChar, 5, 0, 0, false, ftFixedChar, 5, 0, 0},
                      TypeCase{"NCHAR(10)", SYBCHAR, kNChar, 20, 0, 0, false, ftFixedChar, 10, 0, 0},
                      TypeCase{"VARCHAR(MAX)", SYBCHAR, kBigVarChar, 2147483647, 0, 0, false, ftMemo, 0, 0, 0},
                      TypeCase{"NVARCHAR(MAX)", SYBCHAR, kNVarChar, 1073741823, 0, 0, false, ftWideMemo, 0, 0, 0},
                      TypeCase{"TEXT", SYBTEXT, SYBTEXT, 2147483647, 0, 0, false, ftMemo, 0, 0, 0},
                      TypeCase{"NTEXT", SYBTEXT, SYBNTEXT, 2147483646, 0, 0, false, ftWideMemo, 0, 0, 0},
                      TypeCase{"XML", SYBTEXT, kXml, 2147483647, 0, 0, false, ftWideMemo, 0, 0, 0},
                      TypeCase{"BINARY(16)", SYBBINARY, kBigBinary, 16, 0, 0, false, ftBytes, 16, 0, 0},
                      TypeCase{"VARBINARY(50)", SYBBINARY, kBigVarBinary, 50, 0, 0, false, ftVarBytes, 50, 0, 0},
                      TypeCase{"VARBINARY(MAX)", SYBBINARY, kBigVarBinary, 2147483647, 0, 0, false, ftBlob, 0, 0, 0},
                      TypeCase{"IMAGE", SYBIMAGE, SYBIMAGE, 2147483647, 0, 0, false, ftBlob, 0, 0, 0}));

// serverMaxLength and identity are left at their defaults here. Only name, nullability and native
// type are checked.
TEST(TdsTypeMapping, KeepsNameNullabilityAndTheServersTypeName) {
    TdsColumnDescription column;
    column.name = "Amount";
    column.declaration = "DECIMAL(10,2)";
    column.clientType = SYBDECIMAL;
    column.serverType = SYBDECIMAL;
    column.precision = 10;
    column.scale = 2;
    column.nullable = false;
    const ColumnInfo info = MapTdsColumn(column);
    EXPECT_EQ(info.name, "Amount");
    // The native type is the declaration lowercased: "DECIMAL(10,2)" becomes "decimal(10,2)".
    EXPECT_EQ(info.nativeType, "decimal(10,2)");
    EXPECT_FALSE(info.nullable);
}

}  // namespace
}  // namespace drivers::freetds
