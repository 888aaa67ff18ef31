/*
 * Checks MapOracleColumn, which turns an OCI column description into a field type, size,
 * precision, scale, fetch method and buffer size. Each TypeCase gives a raw description and its
 * expected mapping. The parametrised test fills an OracleColumnDescription from the case and
 * compares every mapped value. A separate test checks that buffers are large enough for UTF-8 text
 * and for NUMBER text.
 */
#include <gtest/gtest.h>

#include "OracleTypes.h"

namespace drivers::oracle {
namespace {

// The fields up to identity are the raw description, fieldType through fetch are the expected
// mapping, and what labels a failing case.
struct TypeCase {
    const char* what;
    int dataType;
    int dataSize;
    int charSize;
    int precision;
    int scale;
    // A charsetForm of 2, as in the NVARCHAR2 and NCLOB cases, yields the wide field types.
    int charsetForm;
    // Sets autoIncrement; only identities narrow enough for ftAutoInc change the field type.
    bool identity;
    TFieldType fieldType;
    // Text columns give their length in characters (charSize, not the byte dataSize). Types
    // fetched as text give a fixed width: 36 for a zoned timestamp, 32 for an interval, 18 for a
    // ROWID. Numbers, dates and LOBs give 0.
    int size;
    int expectedPrecision;
    int expectedScale;
    OracleFetch fetch;
};

class OracleTypeMapping : public ::testing::TestWithParam<TypeCase> {};

TEST_P(OracleTypeMapping, GivesAFieldTypeThatHoldsEveryValue) {
    const TypeCase& c = GetParam();
    OracleColumnDescription column;
    column.name = "C";
    column.dataType = c.dataType;
    column.dataSize = c.dataSize;
    column.charSize = c.charSize;
    column.precision = c.precision;
    column.scale = c.scale;
    column.charsetForm = c.charsetForm;
    column.identity = c.identity;

    const OracleColumn mapped = MapOracleColumn(column);
    // Field types are compared by name so that a failure prints readable names.
    EXPECT_EQ(FieldTypeName(mapped.info.fieldType), std::string(FieldTypeName(c.fieldType))) << c.what;
    EXPECT_EQ(mapped.info.size, c.size) << c.what;
    EXPECT_EQ(mapped.info.precision, c.expectedPrecision) << c.what;
    EXPECT_EQ(mapped.info.scale, c.expectedScale) << c.what;
    EXPECT_EQ(mapped.fetch, c.fetch) << c.what;
    EXPECT_EQ(mapped.info.autoIncrement, c.identity) << c.what;
}

using F = OracleFetch;

// NUMBER(5,-2) rounds to hundreds, so it holds 5 + 2 = 7 integer digits and maps to precision 7,
// scale 0. Integer NUMBERs up to 18 digits become ftLargeint, while 19 digits go to ftFMTBcd.
// Scale -127 marks a FLOAT or unconstrained NUMBER whose precision is binary: FLOAT(49) is about
// 15 decimal digits and fits a double, while FLOAT(126) is 38 and does not. NUMBER(9) identity
// becomes ftAutoInc; NUMBER(18) identity stays ftLargeint.
INSTANTIATE_TEST_SUITE_P(
    OracleTypes, OracleTypeMapping,
    ::testing::Values(
        TypeCase{"NUMBER(10,0)", 2, 22, 0, 10, 0, 1, false, ftLargeint, 0, 10, 0, F::Number},
        TypeCase{"NUMBER(18,0)", 2, 22, 0, 18, 0, 1, false, ftLargeint, 0, 18, 0, F::Number},
        TypeCase{"NUMBER(19,0) outgrows int64", 2, 22, 0, 19, 0, 1, false, ftFMTBcd, 0, 19, 0, F::Number},
        TypeCase{"NUMBER(12,2)", 2, 22, 0, 12, 2, 1, false, ftFMTBcd, 0, 12, 2, F::Number},
        TypeCase{"NUMBER(5,-2) holds 7-digit integers", 2, 22, 0, 5, -2, 1, false, ftLargeint, 0, 7, 0, F::Number},
        TypeCase{"NUMBER: any digits", 2, 22, 0, 0, -127, 1, false, ftFMTBcd, 0, 0, 0, F::Number},
        TypeCase{"FLOAT(49): 15 digits fit a double", 2, 22, 0, 49, -127, 1, false, ftFloat, 0, 0, 0, F::Number},
        TypeCase{"FLOAT(126): 38 digits do not", 2, 22, 0, 126, -127, 1, false, ftFMTBcd, 0, 0, 0, F::Number},
        TypeCase{"NUMBER(9) identity", 2, 22, 0, 9, 0, 1, true, ftAutoInc, 0, 9, 0, F::Number},
        TypeCase{"NUMBER(18) identity", 2, 22, 0, 18, 0, 1, true, ftLargeint, 0, 18, 0, F::Number},
        TypeCase{"BINARY_DOUBLE", 101, 8, 0, 0, 0, 1, false, ftFloat, 0, 0, 0, F::Double},
        TypeCase{"VARCHAR2(40 CHAR)", 1, 160, 40, 0, 0, 1, false, ftString, 40, 0, 0, F::Text},
        TypeCase{"NVARCHAR2(40)", 1, 80, 40, 0, 0, 2, false, ftWideString, 40, 0, 0, F::Text},
        TypeCase{"CHAR(3)", 96, 3, 3, 0, 0, 1, false, ftFixedChar, 3, 0, 0, F::Text},
        TypeCase{"DATE", 12, 7, 0, 0, 0, 1, false, ftDateTime, 0, 0, 0, F::DateTime},
        TypeCase{"TIMESTAMP(9)", 180, 11, 0, 0, 9, 1, false, ftDateTime, 0, 0, 0, F::DateTime},
        TypeCase{"TIMESTAMP WITH LOCAL TIME ZONE", 231, 11, 0, 0, 6, 1, false, ftDateTime, 0, 0, 0, F::DateTime},
        TypeCase{"TIMESTAMP WITH TIME ZONE keeps its zone as text", 181, 13, 0, 0, 6, 1, false, ftString, 36, 0, 0,
                 F::Text},
        TypeCase{"INTERVAL DAY TO SECOND", 183, 11, 0, 2, 6, 1, false, ftString, 32, 0, 0, F::Text},
        TypeCase{"RAW(16)", 23, 16, 0, 0, 0, 1, false, ftVarBytes, 16, 0, 0, F::Raw},
        TypeCase{"LONG", 8, 0, 0, 0, 0, 1, false, ftMemo, 0, 0, 0, F::LongText},
        TypeCase{"LONG RAW", 24, 0, 0, 0, 0, 1, false, ftBlob, 0, 0, 0, F::LongRaw},
        TypeCase{"CLOB", 112, 4000, 0, 0, 0, 1, false, ftMemo, 0, 0, 0, F::CharLob},
        TypeCase{"NCLOB", 112, 4000, 0, 0, 0, 2, false, ftWideMemo, 0, 0, 0, F::CharLob},
        TypeCase{"BLOB", 113, 4000, 0, 0, 0, 1, false, ftBlob, 0, 0, 0, F::BinaryLob},
        TypeCase{"BFILE", 114, 530, 0, 0, 0, 1, false, ftBlob, 0, 0, 0, F::File},
        TypeCase{"ROWID", 104, 10, 0, 0, 0, 1, false, ftString, 18, 0, 0, F::Text}));

// A VARCHAR2 of 40 bytes may hold 40 characters, each up to 4 bytes in UTF-8, so the buffer needs
// at least 160 bytes; a charSize of 10 must not shrink it.
TEST(OracleTypeMapping, TextBuffersHoldTheLongestUtf8Value) {
    OracleColumnDescription column;
    column.dataType = 1;
    column.dataSize = 40;
    column.charSize = 10;
    EXPECT_GE(MapOracleColumn(column).bufferSize, 40u * 4u) << "40 bytes in the database may be 40 characters";
    // Reuses the column as an unconstrained NUMBER, whose text form needs at least 64 bytes.
    column.dataType = 2;
    column.precision = 38;
    column.scale = -127;
    EXPECT_GE(MapOracleColumn(column).bufferSize, 64u) << "the longest NUMBER text";
}

}  // namespace
}  // namespace drivers::oracle
