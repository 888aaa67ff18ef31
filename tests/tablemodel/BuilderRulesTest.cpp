/*
 * Table-driven checks of TQdTableInfos' static derivations: column lengths, web-service field
 * types, control types, C# types and names. Each loop streams the row's inputs on failure, so the
 * failing case is named in the output. The rows pin current results, including fall-backs for
 * names that match no rule, so a change to any mapping shows up as the exact row that moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QdTableInfo.h"

// The builder's derivations, which hold on every server kind and need no server.
namespace {

// Every row expects the catalogue's maxLength back unchanged, whatever the server kind or type
// name. That includes the narrow types, the odd count 201 for nchar, and -1 for unbounded text,
// which stays -1.
TEST(BuilderRules, LengthKeepsTheCataloguesCountOnEveryKind) {
    struct Case {
        TQdDatabaseType kind;
        const char* type;
        int32_t maxLength;
        int32_t expected;
    };
    for (const Case& c : std::vector<Case>{{dtOracle, "varchar2", 200, 200},
                                           {dtMySql, "varchar", 200, 200},
                                           {dtMsSql, "nvarchar", 200, 200},
                                           {dtMsSql, "nchar", 201, 201},
                                           {dtMsSql, "varchar", 200, 200},
                                           {dtMsSql, "NVARCHAR", 200, 200},  // compared lower-cased only
                                           {dtSQLite, "nvarchar", 200, 200},
                                           {dtFirebirdd, "varchar", 200, 200},
                                           {dtPostgreSql, "varchar", 200, 200},
                                           {dtWebService, "nvarchar", 200, 200},
                                           {dtPostgreSql, "text", -1, -1},
                                           {dtMsSql, "nvarchar", -1, -1},
                                           {dtMySql, "text", -1, -1}})
        EXPECT_EQ(TQdTableInfos::ColumnLength(c.kind, c.type, c.maxLength), c.expected)
            << static_cast<int>(c.kind) << " " << c.type << " " << c.maxLength;
}

// The rows show a case-insensitive match on the whole name: "INT" and "int" give ftInteger. "int
// identity" and "bigint" do not match "int" and fall to ftString, as does the empty name.
TEST(BuilderRules, WebServiceFieldTypesComeFromTypeNames) {
    struct Case {
        const char* type;
        TFieldType expected;
    };
    for (const Case& c : std::vector<Case>{{"INT", ftInteger},
                                           {"int", ftInteger},
                                           {"int identity", ftString},
                                           {"Decimal", ftFloat},
                                           {"bit", ftBoolean},
                                           {"datetime", ftDateTime},
                                           {"image", ftBlob},
                                           {"VARBINARY", ftBlob},
                                           {"nvarchar", ftString},
                                           {"bigint", ftString},
                                           {"", ftString}})
        EXPECT_EQ(TQdTableInfos::WebServiceFieldType(c.type), c.expected) << c.type;
    // What the builder makes of such columns.
    EXPECT_EQ(TQdTableInfos::FieldTypeToControlType(TQdTableInfos::WebServiceFieldType("INT")), ctNumeric);
    // With "int identity" and "varbinary", the chain runs ftString to ctTextBox and ftBlob to
    // ctBlobEdit.
    EXPECT_EQ(TQdTableInfos::FieldTypeToControlType(TQdTableInfos::WebServiceFieldType("int identity")), ctTextBox);
    EXPECT_EQ(TQdTableInfos::FieldTypeToControlType(TQdTableInfos::WebServiceFieldType("varbinary")), ctBlobEdit);
}

// Only the three signed integer kinds give ctNumeric; ftWord and ftAutoInc give a text box. Date
// and date-time get a picker, but ftTime does not. Both blob kinds get the blob editor, and
// everything else, Boolean and unknown included, gets a text box.
TEST(BuilderRules, ControlTypeOfEachFieldType) {
    struct Case {
        TFieldType type;
        TQdControlType expected;
    };
    for (const Case& c : std::vector<Case>{{ftSmallint, ctNumeric},
                                           {ftInteger, ctNumeric},
                                           {ftLargeint, ctNumeric},
                                           {ftWord, ctTextBox},
                                           {ftAutoInc, ctTextBox},
                                           {ftFloat, ctTextBox},
                                           {ftFMTBcd, ctTextBox},
                                           {ftDate, ctDateTimePicker},
                                           {ftDateTime, ctDateTimePicker},
                                           {ftTime, ctTextBox},
                                           {ftBlob, ctBlobEdit},
                                           {ftOraBlob, ctBlobEdit},
                                           {ftMemo, ctTextBox},
                                           {ftBoolean, ctTextBox},
                                           {ftUnknown, ctTextBox}})
        EXPECT_EQ(TQdTableInfos::FieldTypeToControlType(c.type), c.expected) << FieldTypeName(c.type);
}

// Unlike the web-service mapping, this match is case-sensitive on lower-case names: "INT", "uuid"
// and the empty name all fall back to "string". bigint maps to "int", and every floating and money
// type maps to "decimal".
TEST(BuilderRules, CSharpTypeOfExactTypeNames) {
    struct Case {
        const char* type;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"varchar", "string"},
                                           {"nvarchar", "string"},
                                           {"text", "string"},
                                           {"char", "string"},
                                           {"nchar", "string"},
                                           {"ntext", "string"},
                                           {"varchar2", "string"},
                                           {"tinyint", "int"},
                                           {"int", "int"},
                                           {"bigint", "int"},
                                           {"smallint", "int"},
                                           {"integer", "int"},
                                           {"real", "decimal"},
                                           {"float", "decimal"},
                                           {"decimal", "decimal"},
                                           {"money", "decimal"},
                                           {"smallmoney", "decimal"},
                                           {"bit", "bool"},
                                           {"datetime", "DateTime"},
                                           {"image", "byte[]"},
                                           {"INT", "string"},
                                           {"uuid", "string"},
                                           {"", "string"}})
        EXPECT_EQ(TQdTableInfos::GetCSharpType(c.type), c.expected) << c.type;
}

TEST(BuilderRules, ControlAndCSharpNames) {
    // The expected result shows only ASCII letters, digits and '_' kept: the '-', the space, the
    // two non-ASCII bytes and the '!' are dropped, giving "OrderDate_1".
    EXPECT_EQ(TQdTableInfos::GetControlName("Order-Date_1 \xC3\xBC!"), "OrderDate_1");
    EXPECT_EQ(TQdTableInfos::GetControlName(""), "");
    struct Case {
        const char* table;
        const char* column;
        const char* expected;
    };
    // The column is reduced as in GetControlName, and "Field" is appended only when the reduced
    // column equals the table name exactly. "Order"/"order" differ in case and get no suffix. The
    // table "Order Date" is compared unreduced against "OrderDate", so no suffix either. "O 1"
    // reduces to "O1", which is not "O_1".
    for (const Case& c : std::vector<Case>{{"Order", "Order", "OrderField"},
                                           {"Order", "Order Date", "OrderDate"},
                                           {"Order", "order", "order"},
                                           {"Order Date", "Order Date", "OrderDate"},  // table name not reduced
                                           {"O_1", "O 1", "O1"},
                                           {"O_1", "O_1", "O_1Field"}})
        EXPECT_EQ(TQdTableInfos::GetCSharpName(c.table, c.column), c.expected) << c.table << "/" << c.column;
}

}  // namespace
