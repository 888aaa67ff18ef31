// The Firebird catalogue reader on a real server, over both access engines, on a
// catalogue built to trip its queries: a composite foreign key whose columns pair up in
// another order than the tables', tables whose names differ only in case, mixed-case,
// reserved-word and quote-holding names, a view, triggers on several events, exact
// numbers with scales, UTF8 texts, booleans, text and binary blobs, and procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QdCatalog.h"
#include "QdFirebirdMetadata.h"
#include "ServerDescriptions.h"

namespace {

using testsupport::EngineCase;

// Takes the list by ownership, copies its items and sorts them, so checks don't depend on the
// order in which the server returns names.
std::vector<std::string> Sorted(std::unique_ptr<TStringList> list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->Count(); ++i) items.push_back((*list)[i]);
    std::sort(items.begin(), items.end());
    return items;
}

// "constraint: schema.table.column -> schema.table.column" per record.
std::vector<std::string> Pairs(const TQdForeignKeys& keys) {
    // Records keep their order, so a test also checks which columns of a composite key come first.
    std::vector<std::string> pairs;
    for (const TQdForeignKey& key : keys)
        pairs.push_back(key.ConstraintName + ": " + key.Schema + "." + key.TableName + "." + key.ColumnName + " -> " +
                        key.ForeignSchema + "." + key.ForeignTableName + "." + key.ForeignColumnName);
    return pairs;
}

// "index(column)" per record.
std::vector<std::string> IndexColumns(const TQdIndexes& indexes) {
    std::vector<std::string> columns;
    for (const TQdIndex& index : indexes) {
        columns.push_back(index.IndexName + "(" + index.ColumnName + ")");
        // Every index record is expected with an empty Descend, the one created DESCENDING
        // included.
        EXPECT_EQ(index.Descend, "");
    }
    return columns;
}

// A table name holding a single quote, used wherever a lookup must cope with quotes inside names.
const char kOddTable[] = "it's odd";

// Parameterised by access engine: the database is built once for the whole suite, while each test
// gets its own description and reader.
class FirebirdReader : public ::testing::TestWithParam<EngineCase> {
protected:
    // Runs once before the suite's first test; statements run in order, so CUSTOMERS and "Pair"
    // exist before the foreign keys of "Order Lines" name them, and each table exists before its
    // indexes and triggers.
    static void SetUpTestSuite() {
        database_ = testsupport::NewFirebirdDatabase("fb_catalogue");
        testsupport::RunOnServer(
            dtFirebirdd, testsupport::Firebird(), database_,
            {
                "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) CHARACTER SET UTF8 NOT NULL, "
                "CODE CHAR(3), AMOUNT NUMERIC(15,2), RATE DECIMAL(18,4), SHORT_AMOUNT NUMERIC(4,1), ACTIVE BOOLEAN, "
                "NOTE BLOB SUB_TYPE TEXT, PHOTO BLOB SUB_TYPE BINARY, BIG BIGINT, RATIO DOUBLE PRECISION, "
                "CREATED TIMESTAMP)",
                "CREATE VIEW CUSTOMER_NAMES AS SELECT NAME FROM CUSTOMERS",
                // The key's columns in another order than the table's.
                "CREATE TABLE \"Pair\" (\"x\" INTEGER NOT NULL, \"y\" INTEGER NOT NULL, "
                "CONSTRAINT PAIR_PK PRIMARY KEY (\"y\", \"x\"))",
                "CREATE TABLE \"Order Lines\" (\"Line\" INTEGER NOT NULL, PX INTEGER, PY INTEGER, "
                "\"SELECT\" INTEGER NOT NULL, CUSTOMER INTEGER, CONSTRAINT \"Lines PK\" PRIMARY KEY (\"SELECT\", \"Line\"), "
                "CONSTRAINT LINES_PAIR FOREIGN KEY (PY, PX) REFERENCES \"Pair\" (\"y\", \"x\"), "
                "CONSTRAINT LINES_CUSTOMER FOREIGN KEY (CUSTOMER) REFERENCES CUSTOMERS (ID))",
                "CREATE INDEX LINES_BY_PAIR ON \"Order Lines\" (PY, PX)",
                "CREATE DESCENDING INDEX \"Lines by Line\" ON \"Order Lines\" (\"Line\")",
                // Two tables whose names differ only in case.
                "CREATE TABLE ORDERS (B INTEGER)",
                "CREATE INDEX ORDERS_B ON ORDERS (B)",
                "CREATE TABLE \"orders\" (\"a\" INTEGER)",
                "CREATE INDEX \"orders_a\" ON \"orders\" (\"a\")",
                "CREATE TABLE \"it's odd\" (\"we'ird\" INTEGER NOT NULL PRIMARY KEY, \"ref\" INTEGER, "
                "CONSTRAINT \"it's key\" FOREIGN KEY (\"ref\") REFERENCES \"it's odd\" (\"we'ird\"))",
                "CREATE INDEX \"it's index\" ON \"it's odd\" (\"ref\", \"we'ird\")",
                "CREATE TRIGGER \"it's trigger\" FOR \"it's odd\" BEFORE INSERT AS BEGIN END",
                "CREATE TRIGGER CUSTOMERS_BI FOR CUSTOMERS ACTIVE BEFORE INSERT AS BEGIN NEW.NAME = TRIM(NEW.NAME); END",
                "CREATE TRIGGER CUSTOMERS_BIU FOR CUSTOMERS INACTIVE BEFORE INSERT OR UPDATE AS BEGIN END",
                "CREATE TRIGGER CUSTOMERS_BUI FOR CUSTOMERS BEFORE UPDATE OR INSERT AS BEGIN END",
                "CREATE TRIGGER CUSTOMERS_ADUI FOR CUSTOMERS AFTER DELETE OR UPDATE OR INSERT AS BEGIN END",
                "CREATE PROCEDURE ADD_TAX (AMOUNT NUMERIC(15,2), LABEL VARCHAR(20)) "
                "RETURNS (TOTAL NUMERIC(15,2), MSG VARCHAR(30), OK BOOLEAN, NOTE BLOB SUB_TYPE TEXT) "
                "AS BEGIN TOTAL = AMOUNT * 2; MSG = LABEL; OK = TRUE; SUSPEND; END",
                "CREATE PROCEDURE \"it's proc\" AS BEGIN END",
            });
    }

    // A fresh description per test keeps a change such as the SetDbType call in one test from
    // reaching the next.
    void SetUp() override {
        info_ = testsupport::DescribeServer(dtFirebirdd, testsupport::Firebird(), database_, GetParam().engine);
        reader_ = std::make_unique<TQdFirebirdMetadata>(*info_);
    }

    // Static, so every test and both engine instantiations read the one database built in
    // SetUpTestSuite.
    static std::string database_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
    std::unique_ptr<TQdFirebirdMetadata> reader_;
};

// The static member needs this definition outside the class.
std::string FirebirdReader::database_;

// The schema argument plays no part; the view CUSTOMER_NAMES and system tables are left out, while
// ORDERS and "orders" are listed as two tables.
TEST_P(FirebirdReader, ListsTablesWithoutViewsOrSystemTables) {
    EXPECT_EQ(Sorted(reader_->GetTablenames("ignored")),
              (std::vector<std::string>{"CUSTOMERS", "ORDERS", "Order Lines", "Pair", kOddTable, "orders"}));
}

// Names match exactly: "customers" finds nothing although CUSTOMERS has a key, and ORDERS has no
// primary key at all.
TEST_P(FirebirdReader, PrimaryKeysAreFoundByTheExactName) {
    EXPECT_EQ(Sorted(reader_->GetPrimaryKeys("", "Order Lines")), (std::vector<std::string>{"Line", "SELECT"}));
    EXPECT_EQ(Sorted(reader_->GetPrimaryKeys("", kOddTable)), (std::vector<std::string>{"we'ird"}));
    EXPECT_EQ(Sorted(reader_->GetPrimaryKeys("", "CUSTOMERS")), (std::vector<std::string>{"ID"}));
    EXPECT_TRUE(reader_->GetPrimaryKeys("", "customers")->IsEmpty());
    EXPECT_TRUE(reader_->GetPrimaryKeys("", "ORDERS")->IsEmpty());
}

// LINES_PAIR declares (PY, PX) referencing ("y", "x"); pairing by place in the key gives PY -> y
// and PX -> x, even though "Pair" lists x before y. The schema passed in, "shop" or "o'shop", is
// echoed on both sides of every record.
TEST_P(FirebirdReader, ForeignKeysPairColumnsByTheirPlaceInTheKey) {
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys("shop", "Order Lines")),
              (std::vector<std::string>{"LINES_CUSTOMER: shop.Order Lines.CUSTOMER -> shop.CUSTOMERS.ID",
                                        "LINES_PAIR: shop.Order Lines.PY -> shop.Pair.y",
                                        "LINES_PAIR: shop.Order Lines.PX -> shop.Pair.x"}));
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys("o'shop", kOddTable)),
              (std::vector<std::string>{"it's key: o'shop.it's odd.ref -> o'shop.it's odd.we'ird"}));
    // CUSTOMERS is only referenced, never referencing, so it has no records, and the lower-case
    // "order lines" names no table.
    EXPECT_TRUE(reader_->GetForeignKeys("", "CUSTOMERS")->IsEmpty());
    EXPECT_TRUE(reader_->GetForeignKeys("", "order lines")->IsEmpty());
}

TEST_P(FirebirdReader, ColumnsCarryTypeNamesSizesInCharactersAndScales) {
    struct Expected {
        const char* name;
        const char* type;
        int32_t length, precision, scale;
        bool allowNull;
    };
    // Lengths of other types than texts are Firebird's storage sizes in bytes.
    const Expected expected[] = {
        {"ID", "INTEGER", 4, 0, 0, false},    {"NAME", "VARCHAR", 40, 0, 0, false},
        {"CODE", "CHAR", 3, 0, 0, true},      {"AMOUNT", "NUMERIC", 8, 15, 2, true},
        {"RATE", "DECIMAL", 8, 18, 4, true},  {"SHORT_AMOUNT", "NUMERIC", 2, 4, 1, true},
        {"ACTIVE", "BOOLEAN", 1, 0, 0, true}, {"NOTE", "BLOB SUB_TYPE TEXT", 8, 0, 0, true},
        {"PHOTO", "BLOB", 8, 0, 0, true},     {"BIG", "INT64", 8, 0, 0, true},
        {"RATIO", "DOUBLE", 8, 0, 0, true},   {"CREATED", "TIMESTAMP", 8, 0, 0, true},
    };
    const auto columns = reader_->GetColumns("", "CUSTOMERS");
    // The ASSERT stops the test when the counts differ, so the loop never reads past the end of
    // expected.
    ASSERT_EQ(columns->Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < columns->Count(); ++i) {
        const TQdColumn& column = (*columns)[i];
        const Expected& e = expected[i];
        EXPECT_EQ(column.ColumnName, e.name);
        EXPECT_EQ(column.DataType, e.type) << e.name;
        EXPECT_EQ(column.MaxLength, e.length) << e.name;
        EXPECT_EQ(column.Precision, e.precision) << e.name;
        EXPECT_EQ(column.Scale, e.scale) << e.name;
        EXPECT_EQ(column.AllowNull, e.allowNull) << e.name;
    }
}

// Columns come in their table's order, not sorted, and the reserved word SELECT and quoted
// mixed-case names come back as declared.
TEST_P(FirebirdReader, ColumnsOfQuotedNamesComeInTableOrder) {
    std::vector<std::string> names;
    const auto columns = reader_->GetColumns("", "Order Lines");
    for (const TQdColumn& column : *columns) names.push_back(column.ColumnName);
    EXPECT_EQ(names, (std::vector<std::string>{"Line", "PX", "PY", "SELECT", "CUSTOMER"}));

    const auto odd = reader_->GetColumns("", kOddTable);
    ASSERT_EQ(odd->Count(), 2);
    EXPECT_EQ((*odd)[0].ColumnName, "we'ird");
    // Exact matching again: the lower-case name finds no columns.
    EXPECT_TRUE(reader_->GetColumns("", "order lines")->IsEmpty());
}

// Indexes behind primary and foreign keys are dropped, leaving one record per column of each
// remaining index in key order, so LINES_BY_PAIR gives PY then PX.
TEST_P(FirebirdReader, IndexesBackingNoConstraintOfExactlyThatTable) {
    EXPECT_EQ(IndexColumns(*reader_->GetIndexes("", "Order Lines")),
              (std::vector<std::string>{"LINES_BY_PAIR(PY)", "LINES_BY_PAIR(PX)", "Lines by Line(Line)"}));
    // Each of the two tables whose names differ only in case has its own index.
    EXPECT_EQ(IndexColumns(*reader_->GetIndexes("", "ORDERS")), (std::vector<std::string>{"ORDERS_B(B)"}));
    EXPECT_EQ(IndexColumns(*reader_->GetIndexes("", "orders")), (std::vector<std::string>{"orders_a(a)"}));
    // "Orders" matches neither ORDERS nor "orders".
    EXPECT_TRUE(reader_->GetIndexes("", "Orders")->IsEmpty());
    EXPECT_EQ(IndexColumns(*reader_->GetIndexes("", kOddTable)),
              (std::vector<std::string>{"it's index(ref)", "it's index(we'ird)"}));
    // Only the primary key's index.
    EXPECT_TRUE(reader_->GetIndexes("", "CUSTOMERS")->IsEmpty());
}

// Events read INSERT/UPDATE/DELETE in that order whatever order the DDL used, so CUSTOMERS_BUI,
// declared UPDATE OR INSERT, reads INSERT/UPDATE; INACTIVE gives DISABLED, and a trigger declared
// without a status reads ENABLED.
TEST_P(FirebirdReader, TriggersCarryEventsWhateverOrderTheirDdlNamesThem) {
    const auto triggers = reader_->GetTriggers("", "CUSTOMERS");
    std::vector<std::string> seen;
    for (const TQdTrigger& trigger : *triggers) {
        EXPECT_EQ(trigger.Owner, "");
        seen.push_back(trigger.Name + " " + trigger.Event + " " + trigger.Status);
        if (trigger.Name == "CUSTOMERS_BI") {
            // The body starts at AS, without the CREATE TRIGGER header.
            EXPECT_EQ(trigger.Body, "AS BEGIN NEW.NAME = TRIM(NEW.NAME); END");
        }
    }
    // Sorted, so the checks don't depend on the order in which triggers come back.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "CUSTOMERS_ADUI AFTER INSERT/UPDATE/DELETE ENABLED", "CUSTOMERS_BI BEFORE INSERT ENABLED",
                        "CUSTOMERS_BIU BEFORE INSERT/UPDATE DISABLED", "CUSTOMERS_BUI BEFORE INSERT/UPDATE ENABLED"}));

    const auto odd = reader_->GetTriggers("", kOddTable);
    ASSERT_EQ(odd->Count(), 1);
    EXPECT_EQ((*odd)[0].Name, "it's trigger");
    EXPECT_TRUE(reader_->GetTriggers("", "customers")->IsEmpty());
}

TEST_P(FirebirdReader, ProceduresWithTheirParametersAndText) {
    EXPECT_EQ(Sorted(reader_->GetProcedureNames("")), (std::vector<std::string>{"ADD_TAX", "it's proc"}));

    std::vector<std::string> params;
    // Inputs come first in declaration order, then outputs; NUMERIC reports its 8-byte storage
    // size, VARCHAR its characters, BOOLEAN 1 and the text blob 8.
    const auto addTax = reader_->GetProcedureParams("ADD_TAX");
    for (const TQdProcedureParam& param : *addTax)
        params.push_back(param.ParamType + " " + param.ParamName + " " + param.DataType + " " +
                         std::to_string(param.MaxLength));
    EXPECT_EQ(params,
              (std::vector<std::string>{"IN AMOUNT NUMERIC 8", "IN LABEL VARCHAR 20", "OUT TOTAL NUMERIC 8",
                                        "OUT MSG VARCHAR 30", "OUT OK BOOLEAN 1", "OUT NOTE BLOB SUB_TYPE TEXT 8"}));
    // A lower-case name finds nothing, and a procedure without parameters gives an empty list.
    EXPECT_TRUE(reader_->GetProcedureParams("add_tax")->IsEmpty());
    EXPECT_TRUE(reader_->GetProcedureParams("it's proc")->IsEmpty());

    // The text starts at BEGIN, without the header or AS, and an unknown procedure gives an empty
    // string rather than an error.
    EXPECT_EQ(reader_->GetProcedureText("ADD_TAX"), "BEGIN TOTAL = AMOUNT * 2; MSG = LABEL; OK = TRUE; SUSPEND; END");
    EXPECT_EQ(reader_->GetProcedureText("it's proc"), "BEGIN END");
    EXPECT_EQ(reader_->GetProcedureText("NO_SUCH_PROC"), "");
}

// The free GetColumns picks its reader from the description's type; "Pair" is read in table order,
// x then y.
TEST_P(FirebirdReader, CatalogueFunctionsReadThroughTheFactorysReader) {
    info_->SetDbType(dtFirebirdd);
    const auto columns = GetColumns(*info_, "Pair");
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ((*columns)[1].ColumnName, "y");
}

// A wrong password must surface as an exception from the first read, not as an empty list.
TEST_P(FirebirdReader, FailuresReachTheCaller) {
    testsupport::ServerSettings login = testsupport::Firebird();
    login.password += "-wrong";
    const auto info = testsupport::DescribeServer(dtFirebirdd, login, database_, GetParam().engine);
    TQdFirebirdMetadata reader(*info);
    EXPECT_THROW(reader.GetTablenames(""), std::exception);
}

// Each instantiation is named after its engine case, so results show which engine failed.
INSTANTIATE_TEST_SUITE_P(Engines, FirebirdReader, ::testing::ValuesIn(testsupport::kEngineCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
