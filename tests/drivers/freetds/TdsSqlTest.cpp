/*
 * Tests the SQL text helpers the driver builds before anything reaches the server: the connect
 * address, the USE statement, savepoint statements, and the handling of @Pn markers and their
 * declared types. Each case compares an exact string or type code.
 */
#include <gtest/gtest.h>
#include <sybdb.h>

#include "TdsSql.h"
#include "drivers/Driver.h"

namespace drivers::freetds {
namespace {

// Port 0 leaves the host bare. A host with a backslash instance part drops the port too. An empty
// host falls back to localhost.
TEST(TdsSql, ServerAddressCarriesThePortUnlessAnInstanceNamesIt) {
    EXPECT_EQ(ServerAddress("db.example", 1433), "db.example:1433");
    EXPECT_EQ(ServerAddress("db.example", 0), "db.example");
    EXPECT_EQ(ServerAddress("db.example\\SQLEXPRESS", 1433), "db.example\\SQLEXPRESS");
    EXPECT_EQ(ServerAddress("", 1433), "localhost:1433");
}

TEST(TdsSql, DatabaseIsSelectedByItsExactNameInEitherForm) {
    struct Case {
        const char* given;
        const char* sql;
    };
    // A name already wrapped in brackets, such as [Sales]]2024], is kept as it is. Any other name
    // gets brackets with each ] doubled. "[half" has no closing bracket, so it is quoted whole,
    // and the injected text stays inside one identifier.
    const Case cases[] = {
        {"Sales", "USE [Sales]"},
        {"[Sales]", "USE [Sales]"},
        {"[Sales]]2024]", "USE [Sales]]2024]"},
        {"Sales]2024", "USE [Sales]]2024]"},
        {"x]; DROP DATABASE y; --", "USE [x]]; DROP DATABASE y; --]"},
        {"[half", "USE [[half]"},
        {"my db", "USE [my db]"},
    };
    for (const Case& c : cases) EXPECT_EQ(UseDatabaseSql(c.given), c.sql) << c.given;
}

TEST(TdsSql, SavepointsTakePlainNamesOnly) {
    EXPECT_EQ(SavepointSql("before_row"), "SAVE TRANSACTION before_row");
    EXPECT_EQ(RollbackToSavepointSql("sp1"), "ROLLBACK TRANSACTION sp1");
    // Names are checked, not quoted. Empty, digit-first, spaced, punctuated and bracketed names
    // all throw DriverError from both builders.
    for (const char* bad : {"", "1st", "a b", "x; DROP TABLE t", "[x]"}) {
        EXPECT_THROW(SavepointSql(bad), DriverError) << bad;
        EXPECT_THROW(RollbackToSavepointSql(bad), DriverError) << bad;
    }
}

// Renders each marker as its 1-based number, @ and start offset. In "INSERT INTO t VALUES (@P1,
// @P2)" the first marker has index 0 and offset 22, giving 1@22.
std::string Markers(const std::string& sql) {
    std::string found;
    for (const MarkerSpan& m : FindParameterMarkers(sql)) {
        if (!found.empty()) found += " ";
        found += std::to_string(m.index + 1) + "@" + std::to_string(m.offset);
    }
    return found;
}

TEST(TdsSql, ParameterMarkersAreFoundOnlyInStatementText) {
    struct Case {
        const char* sql;
        const char* markers;  // "n@offset" of each marker
    };
    // Markers inside quotes, N-quotes with doubled quotes, brackets, double quotes, line comments
    // and nested block comments are skipped. @P10 is read whole, not as @P1. @@P1, @Price, x@P1
    // and @P1x are not markers, but lowercase @p2 at offset 33 is.
    const Case cases[] = {
        {"INSERT INTO t VALUES (@P1, @P2)", "1@22 2@27"},
        {"SELECT @P10, @P1", "10@7 1@13"},
        {"SELECT '@P1', N'it''s @P2', @P3", "3@28"},
        {"SELECT [@P1], \"@P2\" FROM t WHERE a = @P3", "3@37"},
        {"SELECT 1 -- @P1\n, @P2", "2@18"},
        {"SELECT /* @P1 /* nested @P2 */ still @P3 */ @P4", "4@44"},
        {"SELECT @@P1, @Price, x@P1, @P1x, @p2", "2@33"},
    };
    for (const Case& c : cases) EXPECT_EQ(Markers(c.sql), c.markers) << c.sql;
}

TEST(TdsSql, EmptyValuesReplaceExactlyTheirOwnMarkers) {
    const std::string sql = "INSERT INTO t VALUES (@P1, @P10, '@P1', @P1)";
    const std::vector<MarkerSpan> markers = FindParameterMarkers(sql);
    // Slots follow marker index, so slot 9 is @P10. A null slot leaves its markers as they are.
    // Both bare @P1 markers take slot 0, but the quoted '@P1' does not.
    std::vector<const char*> literals(10, nullptr);
    literals[0] = "N''";
    EXPECT_EQ(ReplaceMarkers(sql, markers, literals), "INSERT INTO t VALUES (N'', @P10, '@P1', N'')");
    literals[0] = nullptr;
    literals[9] = "0x";
    EXPECT_EQ(ReplaceMarkers(sql, markers, literals), "INSERT INTO t VALUES (@P1, 0x, '@P1', @P1)");
}

TEST(TdsSql, DescribedTextAndBinaryParametersWidenSoNothingIsCutShort) {
    struct Case {
        const char* suggested;
        const char* declared;
    };
    const Case cases[] = {
        {"varchar(50)", "nvarchar(max)"},
        {"NCHAR(10)", "nvarchar(max)"},
        {"nvarchar(max)", "nvarchar(max)"},
        {"text", "nvarchar(max)"},
        {"binary(16)", "varbinary(max)"},
        {"varbinary(8000)", "varbinary(max)"},
        {"image", "varbinary(max)"},
        {"int", "int"},
        {"decimal(18,4)", "decimal(18,4)"},
        {"datetime2(3)", "datetime2(3)"},
        {"uniqueidentifier", "uniqueidentifier"},
    };
    // Text types of any case or size become nvarchar(max), and binary types become varbinary(max).
    // Every other type passes through with its precision.
    for (const Case& c : cases) EXPECT_EQ(WidenedParameterType(c.suggested), c.declared) << c.suggested;
}

TEST(TdsSql, NullsTravelAsATypeTheServerConvertsToTheDeclaredOne) {
    // int and nvarchar(max) both map to 231, the code TdsTypesTest names kNVarChar.
    EXPECT_EQ(NullParameterType("varbinary(max)"), SYBVARBINARY);
    EXPECT_EQ(NullParameterType("image"), SYBVARBINARY);
    EXPECT_EQ(NullParameterType("date"), SYBMSDATETIME2);
    EXPECT_EQ(NullParameterType("datetimeoffset(7)"), SYBMSDATETIME2);
    EXPECT_EQ(NullParameterType("int"), 231);
    EXPECT_EQ(NullParameterType("nvarchar(max)"), 231);
}

TEST(TdsSql, UndescribedParametersAreDeclaredFromTheirValues) {
    // Decimals get precision 38 and the scale of their written fraction, so -12.500 gives
    // decimal(38,3). The 40-digit value does not fit 38 digits and falls back to nvarchar(max).
    EXPECT_EQ(NaturalParameterType(TVariant(int64_t{1})), "bigint");
    EXPECT_EQ(NaturalParameterType(TVariant(TDecimal{"-12.500"})), "decimal(38,3)");
    EXPECT_EQ(NaturalParameterType(TVariant(TDecimal{"1234567890123456789012345678901234567890"})), "nvarchar(max)");
    EXPECT_EQ(NaturalParameterType(TVariant("x")), "nvarchar(max)");
    EXPECT_EQ(NaturalParameterType(TVariant(TBytes{"x"})), "varbinary(max)");
    EXPECT_EQ(NaturalParameterType(TVariant(TDateTime{})), "datetime2(7)");
    EXPECT_EQ(ParameterDeclarations({"int", "nvarchar(max)"}), "@P1 int, @P2 nvarchar(max)");
}

}  // namespace
}  // namespace drivers::freetds
