// The column types of cloned tables: each must hold every value of its source column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClonerModels.h"
#include "QdClonerTypes.h"
#include "QdDatabaseCloner.h"
#include "QdDbConnectionInfo.h"

namespace {

using clonermodels::Column;
using clonermodels::Typed;

// Labels failures with a kind's name; any other kind reads "other".
const char* KindName(TQdDatabaseType kind) {
    switch (kind) {
        case dtMsSql: return "mssql";
        case dtOracle: return "oracle";
        case dtMySql: return "mysql";
        case dtSQLite: return "sqlite";
        case dtFirebirdd: return "firebird";
        case dtPostgreSql: return "postgresql";
        default: return "other";
    }
}

// Builds a fresh one-table description around the column and returns what ClonedColumnType gives
// for its only field.
std::string TypeOf(TQdDatabaseType kind, const Column& column) {
    TQdTableInfos tables;
    TQdTableInfo& table = clonermodels::AddTable(tables, "t", {column});
    return ClonedColumnType(kind, table.AllFields()[0]);
}

// One column with its expected type on each kind; what names the case in failure messages.
struct KindTypes {
    const char* what;
    Column column;
    // dtMsSql, dtOracle, dtMySql, dtSQLite, dtFirebirdd, dtPostgreSql
    std::vector<std::string> types;
};

// Worked numbers: Firebird caps precision at 18, so decimal(20,6) becomes (18,6); for (70,35) MS
// SQL and Oracle cap precision at 38 and keep scale 35, MySQL writes (65,30) and PostgreSQL keeps
// (70,35). SQLite keeps decimal at precision 10 and 15 but writes text at 19 and 20. Scale -2 on
// precision 5 needs 5 + 2 = 7 integer digits, hence (7,0). Precision 0 gives each kind its
// default: (38,10), number, (65,30), text, (18,4), numeric.
TEST(ClonedColumnType, HoldsTheValuesOfTheSourceColumnOnEveryKind) {
    // Text limits: MS SQL holds varchar(5000), but nvarchar of 5000 and any text of 8191 become
    // nvarchar(max); Oracle turns 5000 into clob; Firebird holds 8191 but not 8192; MySQL holds
    // 8192 but not 16384; SQLite and PostgreSQL keep every given length. Identities: only "int"
    // from the default MS SQL source or an Oracle precision of 9 become 32-bit, and a MySQL "int"
    // stays 64-bit; PostgreSQL always writes bigserial, SQLite integer, and Firebird a plain int
    // or bigint.
    const std::vector<KindTypes> cases = {
        // Kept as the type table has them.
        {"integer", Typed(ftInteger), {"int", "numeric", "int", "integer", "int", "bigint"}},
        {"short text",
         Typed(ftString, 100),
         {"varchar(100)", "varchar2(100 char)", "varchar(100)", "varchar(100)", "varchar(100)",
          "character varying(100)"}},
        {"national text",
         Typed(ftWideString, 100),
         {"nvarchar(100)", "nvarchar2(100)", "varchar(100)", "varchar(100)", "varchar(100)", "character varying(100)"}},
        // Exact numbers keep their precision and scale, within each kind's largest.
        {"decimal(20,6)",
         Typed(ftFMTBcd, 0, 20, 6),
         {"decimal(20,6)", "decimal(20,6)", "decimal(20,6)", "text", "decimal(18,6)", "numeric(20,6)"}},
        {"decimal(10,2)",
         Typed(ftBCD, 0, 10, 2),
         {"decimal(10,2)", "decimal(10,2)", "decimal(10,2)", "decimal(10,2)", "decimal(10,2)", "numeric(10,2)"}},
        {"unconstrained number",
         Typed(ftFMTBcd),
         {"decimal(38,10)", "number", "decimal(65,30)", "text", "decimal(18,4)", "numeric"}},
        {"beyond every precision",
         Typed(ftFMTBcd, 0, 70, 35),
         {"decimal(38,35)", "decimal(38,35)", "decimal(65,30)", "text", "decimal(18,18)", "numeric(70,35)"}},
        {"negative scale",
         Typed(ftFMTBcd, 0, 5, -2),
         {"decimal(7,0)", "decimal(7,0)", "decimal(7,0)", "decimal(7,0)", "decimal(7,0)", "numeric(7,0)"}},
        {"currency",
         Typed(ftCurrency),
         {"decimal(19,4)", "decimal(19,4)", "decimal(19,4)", "text", "decimal(18,4)", "numeric(19,4)"}},
        // The length is not taken for the precision, and a length of 0 is not 12.
        {"decimal with a length",
         Typed(ftFMTBcd, 10, 15, 0),
         {"decimal(15,0)", "decimal(15,0)", "decimal(15,0)", "decimal(15,0)", "decimal(15,0)", "numeric(15,0)"}},
        {"double",
         Typed(ftFloat),
         {"float(53)", "binary_double", "double", "real", "double precision", "double precision"}},
        {"date-time",
         Typed(ftDateTime),
         {"datetime2(6)", "timestamp", "datetime(6)", "datetime", "timestamp", "timestamp"}},
        {"time stamp",
         Typed(ftTimeStamp),
         {"datetime2(6)", "timestamp", "datetime(6)", "datetime", "timestamp", "timestamp"}},
        {"date", Typed(ftDate), {"date", "date", "date", "date", "date", "date"}},
        {"time", Typed(ftTime), {"time(6)", "varchar2(15 char)", "time(6)", "time", "time", "time"}},
        {"64-bit integer", Typed(ftLargeint), {"bigint", "number(19)", "bigint", "integer", "bigint", "bigint"}},
        {"word", Typed(ftWord, 2), {"int", "numeric", "int", "integer", "int", "bigint"}},
        {"boolean", Typed(ftBoolean), {"bit", "numeric", "tinyint(1)", "integer", "boolean", "boolean"}},
        {"blob", Typed(ftBlob), {"varbinary(max)", "blob", "longblob", "blob", "blob", "bytea"}},
        {"binary", Typed(ftBytes, 16), {"varbinary(max)", "blob", "blob", "blob", "blob", "bytea"}},
        {"memo", Typed(ftMemo), {"nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text"}},
        {"wide memo", Typed(ftWideMemo), {"nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text"}},
        {"unknown type",
         Typed(ftUnknown, 10),
         {"nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text"}},
        {"guid", Typed(ftGuid, 16), {"uniqueidentifier", "char(36)", "char(36)", "text", "char(36)", "uuid"}},
        // Unbounded text: no length, the catalogues' marks for none, or beyond the bounded type.
        {"text without length",
         Typed(ftString, 0),
         {"nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text"}},
        {"text of length -1",
         Typed(ftString, -1),
         {"nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text"}},
        {"LONGTEXT's clamped length",
         Typed(ftString, 536870911),
         {"nvarchar(max)", "clob", "longtext", "text", "blob sub_type text", "text"}},
        {"text of 5000",
         Typed(ftString, 5000),
         {"varchar(5000)", "clob", "varchar(5000)", "varchar(5000)", "varchar(5000)", "character varying(5000)"}},
        {"national text of 5000",
         Typed(ftWideString, 5000),
         {"nvarchar(max)", "clob", "varchar(5000)", "varchar(5000)", "varchar(5000)", "character varying(5000)"}},
        {"text at the bounded limits",
         Typed(ftString, 8191),
         {"nvarchar(max)", "clob", "varchar(8191)", "varchar(8191)", "varchar(8191)", "character varying(8191)"}},
        {"text past Firebird's limit",
         Typed(ftFixedChar, 8192),
         {"nvarchar(max)", "clob", "varchar(8192)", "varchar(8192)", "blob sub_type text", "character varying(8192)"}},
        {"text past MySQL's limit",
         Typed(ftString, 16384),
         {"nvarchar(max)", "clob", "longtext", "varchar(16384)", "blob sub_type text", "character varying(16384)"}},
        // Identities: 32 bits only where the source's type name says so.
        {"int identity",
         Typed(ftAutoInc, 4, 10, 0, "int"),
         {"int identity", "number(19) generated by default as identity", "int auto_increment", "integer", "int",
          "bigserial"}},
        {"bigint identity",
         Typed(ftAutoInc, 8, 19, 0, "bigint"),
         {"bigint identity", "number(19) generated by default as identity", "bigint auto_increment", "integer",
          "bigint", "bigserial"}},
        {"identity of unknown width",
         Typed(ftAutoInc),
         {"bigint identity", "number(19) generated by default as identity", "bigint auto_increment", "integer",
          "bigint", "bigserial"}},
        {"MySQL int, maybe unsigned",
         Typed(ftAutoInc, 0, 10, 0, "int", dtMySql),
         {"bigint identity", "number(19) generated by default as identity", "bigint auto_increment", "integer",
          "bigint", "bigserial"}},
        {"Oracle NUMBER(9) identity",
         Typed(ftAutoInc, 0, 9, 0, "number", dtOracle),
         {"int identity", "number(19) generated by default as identity", "int auto_increment", "integer", "int",
          "bigserial"}},
    };
    // This order must match each case's types, and every case needs six entries, since k runs from
    // 0 to 5.
    const TQdDatabaseType kinds[] = {dtMsSql, dtOracle, dtMySql, dtSQLite, dtFirebirdd, dtPostgreSql};
    for (const KindTypes& c : cases)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(TypeOf(kinds[k], c.column), c.types[k]) << c.what << " on " << KindName(kinds[k]);
}

TEST(ClonedColumnType, GivesNoTypeForTheWebServiceOrAnUnknownKind) {
    // The cast gives a kind outside the named ones; for it and for the web service no type comes
    // back at all, whether sized text, a decimal or a bare type name.
    for (TQdDatabaseType kind : {dtWebService, static_cast<TQdDatabaseType>(9)}) {
        EXPECT_EQ(TypeOf(kind, Typed(ftString, 10)), "");
        EXPECT_EQ(TypeOf(kind, Typed(ftFMTBcd, 0, 10, 2)), "");
        EXPECT_EQ(ClonedTypeName(kind, ftInteger), "");
    }
}

TEST(GetFieldTypeName, NamesTheTypeTheScriptSizes) {
    TQdDbConnectionInfo info;
    info.SetDbType(dtPostgreSql);
    // The cloner is const and built once, yet its answers follow info's current kind;
    // GetFieldTypeName gives the name without sizes, which the script adds afterwards.
    const TQdDatabaseCloner cloner(info, "shop");
    EXPECT_EQ(cloner.GetFieldTypeName(ftString), "character varying");
    EXPECT_EQ(cloner.GetFieldTypeName(ftFMTBcd), "numeric");
    EXPECT_EQ(cloner.GetFieldTypeName(ftDateTime), "timestamp");
    // The kind is the description's at every call.
    info.SetDbType(dtMsSql);
    // ftAutoInc with no source type name is the 64-bit identity, as in the identity of unknown
    // width case.
    EXPECT_EQ(cloner.GetFieldTypeName(ftAutoInc), "bigint identity");
    EXPECT_EQ(cloner.GetFieldTypeName(ftWideString), "nvarchar");
}

// MySQL and Firebird refuse rows over 65,535 bytes (four per character of text).
TEST(ClonedColumnTypes, MovesTheWidestTextOutOfARowTooLargeForTheDestination) {
    TQdTableInfos tables;
    // At four bytes per character a, b, c and d need 24000 + 28000 + 32000 + 400 = 84400 bytes,
    // over 65,535; moving c, the widest, out leaves 52400, which fits, so only c changes.
    TQdTableInfo& table = clonermodels::AddTable(
        tables, "t", {{"a", ftString, 6000}, {"b", ftString, 7000}, {"c", ftWideString, 8000}, {"d", ftString, 100}});
    EXPECT_EQ(ClonedColumnTypes(dtMySql, table.AllFields()),
              (std::vector<std::string>{"varchar(6000)", "varchar(7000)", "longtext", "varchar(100)"}));
    // Firebird moves the same column to its text blob.
    EXPECT_EQ(ClonedColumnTypes(dtFirebirdd, table.AllFields()),
              (std::vector<std::string>{"varchar(6000)", "varchar(7000)", "blob sub_type text", "varchar(100)"}));
    // PostgreSQL keeps every length, so its types equal the ones each column gets alone.
    EXPECT_EQ(ClonedColumnTypes(dtPostgreSql, table.AllFields()),
              (std::vector<std::string>{"character varying(6000)", "character varying(7000)", "character varying(8000)",
                                        "character varying(100)"}));
}

}  // namespace
