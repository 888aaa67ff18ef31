/*
 * Pins the ordinals of the database kinds and engines, which saved connection lines depend on. It
 * also tests each per-kind text builder: identifier quoting, row-limited probe SELECTs, driver
 * connector and protocol names, the Oracle descriptor and string literal escaping. Most tests walk
 * a table with one row per kind. A last group checks that ordinals outside the known kinds give
 * empty text.
 */
#include <gtest/gtest.h>

#include "QdDatabaseTypes.h"
#include "QdServerKind.h"

namespace {

// Saved connection lines and the connection dialog store these ordinals.
static_assert(dtMsSql == 0 && dtOracle == 1 && dtMySql == 2 && dtSQLite == 3 && dtFirebirdd == 4 && dtPostgreSql == 5 &&
              dtWebService == 6);
// deNone sits at -1, below the engines' own ordinals.
static_assert(deNone == -1 && deSqlDB == 0 && deZeos == 1 && deBuffer == 2);

// The seven kinds, in ordinal order, that the loops below cover.
const TQdDatabaseType kAllKinds[] = {dtMsSql, dtOracle, dtMySql, dtSQLite, dtFirebirdd, dtPostgreSql, dtWebService};

TEST(ServerKinds, EveryKindHasItsOwnDescription) {
    for (TQdDatabaseType kind : kAllKinds) {
        EXPECT_TRUE(IsKnownKind(kind)) << kind;
        EXPECT_EQ(ServerKindOf(kind).kind, kind);
    }
    // Ordinal 7, just past the web service kind, is no known kind.
    EXPECT_FALSE(IsKnownKind(static_cast<TQdDatabaseType>(7)));
}

TEST(QuoteIdentifier, UsesTheKindsDelimitersAndDoublesOnlyTheClosingOne) {
    const struct {
        TQdDatabaseType kind;
        std::string plain;
        std::string tricky;  // of the name a]b"c`d
        std::string empty;
    } cases[] = {
        {dtMsSql, "[Order Items]", "[a]]b\"c`d]", "[]"},
        {dtOracle, "\"Order Items\"", "\"a]b\"\"c`d\"", "\"\""},
        {dtMySql, "`Order Items`", "`a]b\"c``d`", "``"},
        // SQLite's brackets end at the first "]": such a name goes in double quotes.
        {dtSQLite, "[Order Items]", "\"a]b\"\"c`d\"", "[]"},
        {dtFirebirdd, "\"Order Items\"", "\"a]b\"\"c`d\"", "\"\""},
        {dtPostgreSql, "\"Order Items\"", "\"a]b\"\"c`d\"", "\"\""},
        {dtWebService, "[Order Items]", "[a]]b\"c`d]", "[]"},
    };
    // MS SQL and the web service double a "]", the double-quote kinds double a '"', and MySQL
    // doubles a backtick. Each kind doubles only its own closing mark and leaves the other marks
    // alone.
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteIdentifier(c.kind, "Order Items"), c.plain) << c.kind;
        EXPECT_EQ(QuoteIdentifier(c.kind, "a]b\"c`d"), c.tricky) << c.kind;
        EXPECT_EQ(QuoteIdentifier(c.kind, ""), c.empty) << c.kind;
    }
    // Blanks and letter case in the name are kept as given.
    EXPECT_EQ(QuoteIdentifier(dtMsSql, " lower Case "), "[ lower Case ]");
    // A SQLite name without "]" keeps brackets even when it holds "[" or '"'.
    EXPECT_EQ(QuoteIdentifier(dtSQLite, "a[b\"c"), "[a[b\"c]");
    // The SQLite schema is dropped even when empty, and the table and the field each pick double
    // quotes because each holds "]".
    EXPECT_EQ(GetLimitedFieldSelect(dtSQLite, "", "t]", "]", 1), "SELECT \"]\" FROM \"t]\" LIMIT 1");
}

TEST(LimitedSelect, WritesEachKindsRowLimitedProbe) {
    const struct {
        TQdDatabaseType kind;
        std::string all;
        std::string field;
    } cases[] = {
        {dtMsSql, "SELECT TOP 1 * FROM [dbo].[Orders]", "SELECT TOP 1 [Id] FROM [dbo].[Orders]"},
        {dtWebService, "SELECT TOP 1 * FROM [dbo].[Orders]", "SELECT TOP 1 [Id] FROM [dbo].[Orders]"},
        {dtOracle, "SELECT * FROM \"dbo\".\"Orders\" WHERE ROWNUM <= 1",
         "SELECT \"Id\" FROM \"dbo\".\"Orders\" WHERE ROWNUM <= 1"},
        {dtMySql, "SELECT * FROM `Orders` LIMIT 1", "SELECT `Id` FROM `Orders` LIMIT 1"},
        {dtSQLite, "SELECT * FROM [Orders] LIMIT 1", "SELECT [Id] FROM [Orders] LIMIT 1"},
        {dtFirebirdd, "SELECT FIRST 1 * FROM \"Orders\"", "SELECT FIRST 1 \"Id\" FROM \"Orders\""},
        {dtPostgreSql, "SELECT * FROM \"dbo\".\"Orders\" LIMIT 1", "SELECT \"Id\" FROM \"dbo\".\"Orders\" LIMIT 1"},
    };
    // The row limit is TOP for MS SQL and the web service, ROWNUM for Oracle, FIRST for Firebird
    // and LIMIT for the rest. A schema prefix appears only for MS SQL, the web service, Oracle and
    // PostgreSQL.
    for (const auto& c : cases) {
        EXPECT_EQ(GetLimitedSelect(c.kind, "dbo", "Orders", 1), c.all) << c.kind;
        EXPECT_EQ(GetLimitedFieldSelect(c.kind, "dbo", "Orders", "Id", 1), c.field) << c.kind;
    }
}

// For the kinds that use a schema, an empty one is still written as an empty quoted prefix. The
// count is written as a plain decimal, with no check on its range.
TEST(LimitedSelect, KeepsAnEmptySchemaAndWritesAnyCount) {
    EXPECT_EQ(GetLimitedSelect(dtMsSql, "", "Orders", 1), "SELECT TOP 1 * FROM [].[Orders]");
    EXPECT_EQ(GetLimitedSelect(dtPostgreSql, "", "t", 1), "SELECT * FROM \"\".\"t\" LIMIT 1");
    for (TQdDatabaseType kind : {dtMySql, dtSQLite, dtFirebirdd}) {
        // MySQL, SQLite and Firebird ignore the schema, so any schema gives the same text.
        EXPECT_EQ(GetLimitedSelect(kind, "ignored", "t", 5), GetLimitedSelect(kind, "", "t", 5)) << kind;
        EXPECT_EQ(GetLimitedFieldSelect(kind, "ignored", "t", "c", 5), GetLimitedFieldSelect(kind, "", "t", "c", 5));
    }
    EXPECT_EQ(GetLimitedSelect(dtMsSql, "s", "a]b", 0), "SELECT TOP 0 * FROM [s].[a]]b]");
    EXPECT_EQ(GetLimitedSelect(dtMySql, "", "t", -5), "SELECT * FROM `t` LIMIT -5");
    EXPECT_EQ(GetLimitedFieldSelect(dtOracle, "S", "T", "C", 2147483647),
              "SELECT \"C\" FROM \"S\".\"T\" WHERE ROWNUM <= 2147483647");
    // The minimum int is written as -2147483647 - 1 because 2147483648 does not fit in int, so the
    // literal -2147483648 would not have type int.
    EXPECT_EQ(GetLimitedSelect(dtFirebirdd, "", "T", -2147483647 - 1), "SELECT FIRST -2147483648 * FROM \"T\"");
}

TEST(EngineNames, MapEachKindAndNothingForTheWebService) {
    const struct {
        TQdDatabaseType kind;
        std::string connector;
        std::string protocol;
    } cases[] = {
        {dtMsSql, "MSSQLServer", "mssql"},
        {dtOracle, "Oracle", "oracle"},
        {dtMySql, "MySQL 5.6", "mysql"},
        {dtSQLite, "SQLite3", "sqlite-3"},
        {dtFirebirdd, "Firebird", "firebirdd-2.5"},
        {dtPostgreSql, "PostgreSQL", "postgresql-9"},
        {dtWebService, "", ""},
    };
    // The web service has no driver names, so both are empty.
    for (const auto& c : cases) {
        EXPECT_EQ(GetSqlDbConnectorType(c.kind), c.connector) << c.kind;
        EXPECT_EQ(GetZeosProtocol(c.kind), c.protocol) << c.kind;
    }
}

TEST(DialectFunctions, GiveEmptyTextForAKindOutsideTheKnownOnes) {
    // Below, inside and well past the known range, every builder returns empty text.
    for (int ordinal : {-1, 7, 42}) {
        const auto kind = static_cast<TQdDatabaseType>(ordinal);
        EXPECT_EQ(QuoteIdentifier(kind, "t"), "") << ordinal;
        EXPECT_EQ(GetLimitedSelect(kind, "s", "t", 1), "") << ordinal;
        EXPECT_EQ(GetLimitedFieldSelect(kind, "s", "t", "c", 1), "") << ordinal;
        EXPECT_EQ(GetSqlDbConnectorType(kind), "") << ordinal;
        EXPECT_EQ(GetZeosProtocol(kind), "") << ordinal;
    }
}

TEST(GetOracleDescriptor, InsertsHostPortAndServiceAsGiven) {
    EXPECT_EQ(GetOracleDescriptor("db.example.org", "ORCLPDB1", 1521),
              "(DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = db.example.org)(PORT = 1521))) "
              "(CONNECT_DATA = (SERVER = DEDICATED)(SERVICE_NAME = ORCLPDB1)))");
    // No check is made on the values: an empty host or service name and port 0 still fill the
    // template.
    EXPECT_EQ(GetOracleDescriptor("", "", 0),
              "(DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = )(PORT = 0))) "
              "(CONNECT_DATA = (SERVER = DEDICATED)(SERVICE_NAME = )))");
}

TEST(SqlLiteral, DoublesQuotesAndForMySqlBackslashes) {
    const std::string value = "O'Brien \\ ''";
    for (TQdDatabaseType kind : kAllKinds) {
        // Every kind doubles single quotes, and only MySQL also doubles backslashes.
        const std::string expected = kind == dtMySql ? "O''Brien \\\\ ''''" : "O''Brien \\ ''''";
        EXPECT_EQ(EscapeSqlString(kind, value), expected) << kind;
        // Only MS SQL writes a literal with the N prefix.
        EXPECT_EQ(QuoteSqlLiteral(kind, value), (kind == dtMsSql ? "N'" : "'") + expected + "'") << kind;
    }
    EXPECT_EQ(QuoteSqlLiteral(dtPostgreSql, ""), "''");
    // A length-3 string is built so that the embedded NUL is kept; the NUL passes through
    // unchanged.
    EXPECT_EQ(EscapeSqlString(dtMySql, std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
