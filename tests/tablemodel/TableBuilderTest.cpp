/*
 * Tests run against each server kind that a table description built from a live catalogue comes
 * out right. The fixture's SetUp creates a shop schema before every test. Load then calls
 * TQdTableInfos::AddTable, which appends a new description on every call. The checks cover the
 * names, both select statements, how each column is classified, the display column chosen for each
 * foreign key, and whether indexes and triggers are read. Separate tests count the statements sent
 * to PostgreSQL for a wide table, check type names that only SQLite accepts, and check what is
 * left behind when the catalogue cannot be read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BuilderServerKinds.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdStringUtils.h"
#include "QdTableInfo.h"
#include "ServerDescriptions.h"
#include "SqliteTestDatabase.h"
#include "TestServers.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/StringList.h"

namespace {

using builderkinds::ServerKind;

// Puts "\r\n" after every line, the last one included, to match generated SQL. An empty entry
// gives a bare line break, so {"SELECT ", ""} becomes "SELECT \r\n\r\n".
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Keeps the collection's order, so a comparison against a vector checks order as well as
// membership.
std::vector<std::string> FieldNames(const TQdFieldInfos& fields) {
    std::vector<std::string> names;
    for (int i = 0; i < fields.Count(); ++i) names.push_back(fields[i].FieldName);
    return names;
}

// A shop schema whose Orders table references a table of every display-column case:
// Customer (text columns City, Code, FirstName, LastName: LastName), Account (Username,
// which contains "name"), Category (Code, Description: Description), Region (Code,
// Title: Code), Tag (no text columns) and Orders itself.
class TableBuilder : public ::testing::TestWithParam<ServerKind> {
protected:
    // A fresh database and table collection are made for each test, so tables created by one test
    // never reach another.
    void SetUp() override {
        database = kind().newDatabase();
        info = &database->Info();
        // tables keeps a pointer to info, which lives inside database. database is declared before
        // tables, so it is destroyed after tables.
        tables = std::make_unique<TQdTableInfos>(nullptr, info);
        // Orders is created last because its constraints name every other table, and ParentId
        // names Orders itself. Region is keyed on a text Code, and Tag has no text column, which
        // gives two more display-column cases.
        database->Run({
            "CREATE TABLE " + Q("Customer") + " (" + Q("Id") + " " + kind().integerType + " PRIMARY KEY, " +
                Text("Code", 10) + ", " + Text("City", 40) + ", " + Text("FirstName", 40) + ", " +
                Text("LastName", 40) + ")",
            "CREATE TABLE " + Q("Account") + " (" + Q("Id") + " " + kind().integerType + " PRIMARY KEY, " +
                Text("Code", 10) + ", " + Text("Username", 40) + ")",
            "CREATE TABLE " + Q("Category") + " (" + Q("Id") + " " + kind().integerType + " PRIMARY KEY, " +
                Text("Code", 10) + ", " + Text("Description", 200) + ")",
            "CREATE TABLE " + Q("Region") + " (" + Text("Code", 10) + " PRIMARY KEY, " + Text("Title", 40) + ")",
            "CREATE TABLE " + Q("Tag") + " (" + Q("Id") + " " + kind().integerType + " PRIMARY KEY, " + Q("Weight") +
                " " + kind().integerType + ")",
            "CREATE TABLE " + Q("Orders") + " (" + Q("Id") + " " + kind().autoIncrementKey + ", " +
                Integer("CustomerId") + ", " + Integer("AccountId") + ", " + Integer("CategoryId") + ", " +
                Text("AreaCode", 10) + " NOT NULL, " + Integer("TagId") + ", " + Integer("ParentId") + ", " +
                Q("Placed") + " " + kind().dateType + ", " + Q("Amount") + " DECIMAL(10,2), " + Q("Photo") + " " +
                kind().blobType + ", " + Text("Notes", 200) + ", " +
                ForeignKey("fk1_customer", "CustomerId", "Customer", "Id") + ", " +
                ForeignKey("fk2_account", "AccountId", "Account", "Id") + ", " +
                ForeignKey("fk3_category", "CategoryId", "Category", "Id") + ", " +
                ForeignKey("fk4_region", "AreaCode", "Region", "Code") + ", " +
                ForeignKey("fk5_tag", "TagId", "Tag", "Id") + ", " +
                ForeignKey("fk6_parent", "ParentId", "Orders", "Id") + ")",
        });
    }

    const ServerKind& kind() const { return GetParam(); }
    // Quoting follows the parameter's server kind, so the same statements run on every server.
    std::string Q(const std::string& name) const { return QuoteIdentifier(kind().kind, name); }
    std::string Text(const std::string& column, int length) const {
        return Q(column) + " VARCHAR(" + std::to_string(length) + ")";
    }
    std::string Integer(const std::string& column) const { return Q(column) + " " + kind().integerType; }
    std::string ForeignKey(const std::string& constraint, const std::string& column, const std::string& table,
                           const std::string& foreignColumn) const {
        return kind().foreignKey(constraint, column, table, foreignColumn);
    }

    // Each call appends a new description even for a table already loaded, as the second Orders
    // load shows. indexesAndTriggers decides whether indexes and triggers are read.
    TQdTableInfo& Load(const std::string& table, bool indexesAndTriggers = false) {
        return tables->AddTable(kind().callerSchema, table, indexesAndTriggers);
    }

    std::unique_ptr<builderkinds::KindDatabase> database;
    TQdDbConnectionInfo* info = nullptr;
    std::unique_ptr<TQdTableInfos> tables;
};

// The alias is the table name's first letter in lower case ("o"). Referenced tables get t1 to t6
// in key order. Only keys with a display column add a select line, named table plus column as in
// CustomerLastName. Tag and the self-reference get a join but no column.
TEST_P(TableBuilder, NamesTheTableAndStoresBothSelects) {
    TQdTableInfo& orders = Load("Orders");
    EXPECT_EQ(tables->Count(), 1);
    EXPECT_EQ(&(*tables)[0], &orders);
    EXPECT_EQ(orders.Tablename(), "Orders");
    EXPECT_EQ(orders.TableAlias, "o");
    EXPECT_EQ(orders.Name, "Orders");
    EXPECT_EQ(orders.TableNameAsControlName, "Orders");
    // SQLite descriptions carry an empty schema. Every other kind carries the schema it was loaded
    // from.
    EXPECT_EQ(orders.Schema, kind().kind == dtSQLite ? "" : kind().callerSchema);
    EXPECT_EQ(orders.SQL(), "SELECT * FROM " + Q("Orders"));
    // The query holds the plain select as text, which comes back with a trailing "\r\n".
    EXPECT_EQ(orders.Query()->SQL()->Text(), orders.SQL() + "\r\n");
    // The dataset is named after the table with "Data" appended.
    EXPECT_EQ(orders.Query()->GetDataset()->Name(), "OrdersData");

    // Every column line of the display select is indented four spaces and qualified with the table
    // alias.
    auto column = [&](const std::string& name) { return "    o." + Q(name); };
    EXPECT_EQ(orders.SQLForDisplay,
              Lines({"SELECT ",
                     column("Id") + ",",
                     column("CustomerId") + ",",
                     "    t1." + Q("LastName") + " CustomerLastName,",
                     column("AccountId") + ",",
                     "    t2." + Q("Username") + " AccountUsername,",
                     column("CategoryId") + ",",
                     "    t3." + Q("Description") + " CategoryDescription,",
                     column("AreaCode") + ",",
                     "    t4." + Q("Code") + " RegionCode,",
                     column("TagId") + ",",
                     column("ParentId") + ",",
                     column("Placed") + ",",
                     column("Amount") + ",",
                     column("Photo") + ",",
                     column("Notes"),
                     "",
                     "FROM " + Q("Orders") + " o",
                     " LEFT JOIN  " + Q("Customer") + " t1 ON " + Q("o") + "." + Q("CustomerId") + " = t1." + Q("Id"),
                     " LEFT JOIN  " + Q("Account") + " t2 ON " + Q("o") + "." + Q("AccountId") + " = t2." + Q("Id"),
                     " LEFT JOIN  " + Q("Category") + " t3 ON " + Q("o") + "." + Q("CategoryId") + " = t3." + Q("Id"),
                     " LEFT JOIN  " + Q("Region") + " t4 ON " + Q("o") + "." + Q("AreaCode") + " = t4." + Q("Code"),
                     " LEFT JOIN  " + Q("Tag") + " t5 ON " + Q("o") + "." + Q("TagId") + " = t5." + Q("Id"),
                     " LEFT JOIN  " + Q("Orders") + " t6 ON " + Q("o") + "." + Q("ParentId") + " = t6." + Q("Id"),
                     ""}));
}

TEST_P(TableBuilder, ClassifiesEveryColumnInTheReadersOrder) {
    TQdTableInfo& orders = Load("Orders");
    const std::vector<std::string> all = {"Id",       "CustomerId", "AccountId", "CategoryId", "AreaCode", "TagId",
                                          "ParentId", "Placed",     "Amount",    "Photo",      "Notes"};
    // AllFields keeps the catalogue's column order. Fields is the same list without the primary
    // key.
    EXPECT_EQ(FieldNames(orders.AllFields()), all);
    EXPECT_EQ(FieldNames(orders.PrimaryKeys()), std::vector<std::string>{"Id"});
    EXPECT_EQ(FieldNames(orders.Fields()), std::vector<std::string>(all.begin() + 1, all.end()));
    EXPECT_TRUE(orders.HasPrimaryKeys());

    struct Expected {
        const char* name;
        TQdControlType control;
        bool reference;
    };
    // An ftAutoInc key is none of the numeric field types, so it gets a text box.
    const TQdControlType keyControl = kind().reportsAutoIncrement ? ctTextBox : ctNumeric;
    for (const Expected& e : std::vector<Expected>{{"Id", keyControl, false},
                                                   {"CustomerId", ctComboBox, true},
                                                   {"AreaCode", ctComboBox, true},
                                                   {"TagId", ctComboBox, true},
                                                   {"ParentId", ctNumeric, false},  // points back to Orders
                                                   {"Placed", ctDateTimePicker, false},
                                                   {"Photo", ctBlobEdit, false},
                                                   {"Notes", ctTextBox, false}}) {
        // Puts the column's name into any failure message from this loop.
        SCOPED_TRACE(e.name);
        const TQdFieldInfo* field = orders.FieldInfoByName(e.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->ControlType, e.control);
        EXPECT_EQ(field->IsReference, e.reference);
        EXPECT_TRUE(field->Visible);
        EXPECT_EQ(field->FieldDbType, kind().kind);
        EXPECT_EQ(field->CSharpName, e.name);
    }
    const TQdFieldInfo& id = *orders.FieldInfoByName("Id");
    EXPECT_TRUE(id.IsPrimaryKey);
    EXPECT_EQ(id.DataType, kind().reportsAutoIncrement ? ftAutoInc : kind().integerField);
    EXPECT_EQ(orders.FieldInfoByName("TagId")->DataType, kind().integerField);
    EXPECT_EQ(orders.FieldInfoByName("Notes")->DataType, kind().textField);
    EXPECT_EQ(orders.FieldInfoByName("Notes")->Length, 200);
    EXPECT_EQ(orders.FieldInfoByName("AreaCode")->Length, 10);
    EXPECT_TRUE(orders.FieldInfoByName("Notes")->AllowNull);
    EXPECT_FALSE(orders.FieldInfoByName("AreaCode")->AllowNull);
    EXPECT_EQ(orders.FieldInfoByName("Notes")->FieldType, kind().textTypeName);
    EXPECT_EQ(orders.FieldInfoByName("Notes")->CSharpType, "string");

    // Identities is filled only when the server reports auto-increment, and the key's IsIdentity
    // follows it.
    if (kind().reportsAutoIncrement) {
        EXPECT_EQ(FieldNames(orders.Identities()), std::vector<std::string>{"Id"});
        EXPECT_TRUE(id.IsIdentity);
        EXPECT_TRUE(orders.PrimaryKeys()[0].IsIdentity);  // the copy carries the whole classification
    } else {
        EXPECT_EQ(orders.Identities().Count(), 0);
        EXPECT_FALSE(id.IsIdentity);
    }
    EXPECT_EQ(orders.PrimaryKeys()[0].FieldDbType, kind().kind);
}

TEST_P(TableBuilder, ChoosesTheDisplayColumnOfEveryReferencedTable) {
    TQdTableInfo& orders = Load("Orders");
    struct Expected {
        const char* column;
        const char* foreignTable;
        const char* foreignColumn;
        const char* display;
    };
    // Entries are matched by position, so the keys must come out in the order fk1 to fk6. Customer
    // has four text columns, Region's only text column is its key, and Tag has none, so its
    // display column is empty.
    const std::vector<Expected> expected = {{"CustomerId", "Customer", "Id", "LastName"},
                                            {"AccountId", "Account", "Id", "Username"},
                                            {"CategoryId", "Category", "Id", "Description"},
                                            {"AreaCode", "Region", "Code", "Code"},
                                            {"TagId", "Tag", "Id", ""},
                                            {"ParentId", "Orders", "Id", "AreaCode"}};
    const TQdImportedKeyInfos& keys = orders.ImportedKeys();
    ASSERT_EQ(keys.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < keys.Count(); ++i) {
        const Expected& e = expected[static_cast<size_t>(i)];
        SCOPED_TRACE(e.column);
        EXPECT_EQ(keys[i].ColumnName, e.column);
        EXPECT_EQ(keys[i].Tablename(), "Orders");
        EXPECT_EQ(keys[i].TableAlias, "o");
        EXPECT_EQ(keys[i].ForeignTableName(), e.foreignTable);
        // The foreign alias comes from MakeAlias of the foreign table, not from the t1 to t6 join
        // aliases.
        EXPECT_EQ(keys[i].ForeignTableAlias, MakeAlias(e.foreignTable));
        EXPECT_EQ(keys[i].ForeignColumnName, e.foreignColumn);
        EXPECT_EQ(keys[i].ForeignFirstTextField, e.display);
        // SelectFields holds just the display column, or nothing when there is none.
        EXPECT_EQ(keys[i].SelectFields(), std::string(e.display).empty() ? TStringList() : TStringList({e.display}));
    }
}

// A probe that the server rejects drops its column and nothing else: on PostgreSQL the
// failed probe aborts the transaction, and the column after it and the next table are
// read only because the builder rolls it back.
TEST_P(TableBuilder, ColumnWhoseProbeFailsIsLeftOut) {
    // The view's middle column uses the kind's failing expression between two plain Region
    // columns, and the inserted row gives the view a row to return.
    database->Run({"INSERT INTO " + Q("Region") + " VALUES ('N', 'North')",
                   "CREATE VIEW " + Q("Broken") + " AS SELECT " + Q("Code") + ", " + kind().failingExpression + " AS " +
                       Q("Bad") + ", " + Q("Title") + " FROM " + Q("Region")});
    TQdTableInfo& broken = Load("Broken");
    EXPECT_EQ(FieldNames(broken.AllFields()), (std::vector<std::string>{"Code", "Title"}));
    EXPECT_EQ(FieldNames(broken.Fields()), (std::vector<std::string>{"Code", "Title"}));
    EXPECT_EQ(broken.PrimaryKeys().Count(), 0);
    // The dropped column keeps its name and a non-empty reason, while AllFields leaves it out.
    ASSERT_EQ(broken.DroppedColumns.size(), 1u);
    EXPECT_EQ(broken.DroppedColumns[0].FieldName, "Bad");
    EXPECT_NE(broken.DroppedColumns[0].Reason, "");
    // The display select runs straight from Code to Title, with no line for Bad.
    EXPECT_NE(broken.SQLForDisplay.find("    b." + Q("Code") + ",\r\n    b." + Q("Title") + "\r\n"), std::string::npos)
        << broken.SQLForDisplay;

    // Region is loaded after the failed probe on the same connection. Reading both columns and the
    // key shows the connection still works.
    TQdTableInfo& region = Load("Region");
    EXPECT_EQ(FieldNames(region.AllFields()), (std::vector<std::string>{"Code", "Title"}));
    EXPECT_TRUE(region.DroppedColumns.empty());
    EXPECT_EQ(FieldNames(region.PrimaryKeys()), std::vector<std::string>{"Code"});
}

TEST_P(TableBuilder, TableWithoutPrimaryKeyOrColumnsIsStillDescribed) {
    database->Run({"CREATE TABLE " + Q("Log") + " (" + Text("Message", 80) + ", " + Integer("Level") + ")"});
    TQdTableInfo& log = Load("Log");
    EXPECT_FALSE(log.HasPrimaryKeys());
    EXPECT_EQ(FieldNames(log.Fields()), (std::vector<std::string>{"Message", "Level"}));
    // A table without a key still gets the "SELECT " line first.
    EXPECT_EQ(log.SQLForDisplay.substr(0, 9), "SELECT \r\n");

    // On servers where a missing table raises, the entry is appended before the failure and stays,
    // with no fields.
    if (kind().missingTableRaises) {
        EXPECT_ANY_THROW(Load("Nowhere"));
        ASSERT_EQ(tables->Count(), 2);  // the description added first stays
        EXPECT_EQ((*tables)[1].Tablename(), "Nowhere");
        EXPECT_EQ((*tables)[1].AllFields().Count(), 0);
        return;
    }
    TQdTableInfo& nowhere = Load("Nowhere");
    EXPECT_EQ(nowhere.AllFields().Count(), 0);
    EXPECT_EQ(nowhere.SQL(), "SELECT * FROM " + Q("Nowhere"));
    // With no columns, an empty line sits between SELECT and FROM, and the alias is "n".
    EXPECT_EQ(nowhere.SQLForDisplay, Lines({"SELECT ", "", "FROM " + Q("Nowhere") + " n", ""}));
}

TEST_P(TableBuilder, DerivedNamesOfAwkwardTableAndColumnNames) {
    database->Run(
        {"CREATE TABLE " + Q("Order") + " (" + Integer("Order") + ", " + Q("Order Date") + " " + kind().dateType + ")",
         "CREATE TABLE " + Q("_1x") + " (" + Integer("Id") + ")"});
    TQdTableInfo& order = Load("Order");
    // A column named like its table gets "Field" appended, and the space in "Order Date" is
    // dropped.
    EXPECT_EQ(order.AllFields()[0].CSharpName, "OrderField");
    EXPECT_EQ(order.AllFields()[1].CSharpName, "OrderDate");

    // "1xData" is no component name; the table loads all the same, its dataset unnamed.
    TQdTableInfo& odd = Load("_1x");
    // Name drops the leading underscore, while TableNameAsControlName keeps it.
    EXPECT_EQ(odd.Name, "1x");
    EXPECT_EQ(odd.TableNameAsControlName, "_1x");
    EXPECT_EQ(odd.Query()->GetDataset()->Name(), "");
    EXPECT_EQ(FieldNames(odd.AllFields()), std::vector<std::string>{"Id"});
}

TEST_P(TableBuilder, IndexesAndTriggersOnlyOnRequest) {
    // kind().trigger returns the trigger statements for the kind, and the index is added after
    // them.
    std::vector<std::string> statements = kind().trigger("tr_orders", "Orders");
    statements.push_back("CREATE INDEX ix_orders_amount ON " + Q("Orders") + " (" + Q("Amount") + ")");
    database->Run(statements);
    TQdTableInfo& plain = Load("Orders");
    EXPECT_EQ(plain.Indexes().Count(), 0);
    EXPECT_EQ(plain.Triggers().Count(), 0);

    // Loading again with the flag set adds a second entry for Orders rather than refreshing the
    // first.
    TQdTableInfo& full = Load("Orders", true);
    EXPECT_EQ(tables->Count(), 2);  // a second description of the same table
    bool indexFound = false;
    // Names are compared through TStringList::IndexOf, not string equality, so the match follows
    // that list's comparison rules. Other indexes, such as the primary key's, may be listed too,
    // so the loop only looks for this one.
    for (int i = 0; i < full.Indexes().Count(); ++i)
        indexFound = indexFound || TStringList({full.Indexes()[i].INDEX_Name}).IndexOf("ix_orders_amount") == 0;
    EXPECT_TRUE(indexFound);
    ASSERT_EQ(full.Triggers().Count(), 1);
    EXPECT_EQ(TStringList({full.Triggers()[0].Name}).IndexOf("tr_orders"), 0);
}

// Each loader empties its target before filling it, so a planted "stale" entry must be gone
// afterwards.
TEST_P(TableBuilder, LoadersRefillTheirTarget) {
    TQdImportedKeyInfos keys;
    keys.Add().ColumnName = "stale";
    tables->LoadImportedKeys("", "Orders", &keys);
    EXPECT_EQ(keys.Count(), 6);
    EXPECT_EQ(keys[0].ColumnName, "CustomerId");
    // A null target is accepted and the call returns without throwing.
    tables->LoadImportedKeys("", "Orders", nullptr);

    TQdIndexInfos indexes;
    indexes.Add().INDEX_Name = "stale";
    tables->LoadIndexes("", "Tag", &indexes);
    for (int i = 0; i < indexes.Count(); ++i) EXPECT_NE(indexes[i].INDEX_Name, "stale");
    TQdTriggerInfos triggers;
    triggers.Add().Name = "stale";
    tables->LoadTriggers("", "Tag", &triggers);
    EXPECT_EQ(triggers.Count(), 0);
}

// Each instance is named after its kind's name field.
INSTANTIATE_TEST_SUITE_P(ServerKinds, TableBuilder, ::testing::ValuesIn(builderkinds::BuilderServerKinds()),
                         [](const auto& param) { return param.param.name; });

// A table is described in a few statements however many columns it has: its columns are
// probed together. Counted by the server itself, utility statements included, for a table
// described after another, as the window describes one after another on one connection
// (the first also pays for what the driver learns once about the catalogue).
TEST(TableBuilderOnPostgreSql, WideTableIsDescribedInAFewStatements) {
    // The fixed statement count needs the pg_stat_statements extension on a fresh database.
    const testsupport::ServerSettings& server = testsupport::PostgreSql();
    const std::string database = testsupport::NewPostgreSqlDatabase("wide");
    std::string columns = "id INTEGER PRIMARY KEY";
    // Odd columns are VARCHAR(20) and even ones BIGINT, so c1 is ftString and c2 is ftLargeint,
    // which the checks on fields 1 and 2 read back.
    for (int i = 1; i < 32; ++i) columns += ", c" + std::to_string(i) + (i % 2 ? " VARCHAR(20)" : " BIGINT");
    testsupport::RunOnServer(dtPostgreSql, server, database,
                             {"CREATE EXTENSION IF NOT EXISTS pg_stat_statements",
                              "CREATE TABLE wide (" + columns + ")", "CREATE TABLE first (" + columns + ")"});
    auto info = testsupport::DescribeServer(dtPostgreSql, server, database);
    info->SetSchema("public");
    info->Open();
    // counter is a second connection, so the count query does not run on the connection being
    // measured.
    auto counter = testsupport::DescribeServer(dtPostgreSql, server, database);
    TQdTableInfos tables(nullptr, info.get());
    // "first" is described before the reset, so what the driver learns once is left out of the
    // count.
    tables.AddTable("public", "first", false);
    TQdQuery count(*counter);
    count.Open("SELECT pg_stat_statements_reset()");

    TQdTableInfo& wide = tables.AddTable("public", "wide", false);
    ASSERT_EQ(wide.AllFields().Count(), 32);
    EXPECT_EQ(wide.AllFields()[1].DataType, ftString);
    EXPECT_EQ(wide.AllFields()[2].DataType, ftLargeint);

    // Only statements on this database are kept. Any query text that mentions pg_stat_statements
    // is dropped, which removes the reset and this query.
    count.Open("SELECT query, CAST(calls AS INTEGER) FROM pg_stat_statements WHERE dbid = (SELECT oid FROM "
               "pg_database WHERE datname = current_database()) AND query NOT LIKE '%pg_stat_statements%'");
    int statements = 0;
    std::string sent;
    for (int row = 1; row <= count.RecordCount(); ++row) {
        count.SetRecNo(row);
        // The calls column is summed rather than the rows, so a statement repeated per column
        // counts each time.
        statements += count.Fields(1).AsInteger();
        sent += count.Fields(1).AsString() + " x " + count.Fields(0).AsString() + "\n";
    }
    // The collected list of statements is printed when the limit is exceeded.
    EXPECT_LE(statements, 8) << sent;
}

// Type names that only SQLite lets a test declare.
class TableBuilderOnSqlite : public ::testing::Test {
protected:
    testsupport::SqliteTestDatabase database;
    // Members are initialised in declaration order, so database exists before Describe is called,
    // and info exists before tables takes its pointer.
    std::unique_ptr<TQdDbConnectionInfo> info = database.Describe();
    TQdTableInfos tables{nullptr, info.get()};
};

TEST_F(TableBuilderOnSqlite, IntIdentityInCapitalsIsAnInt) {
    database.Run({"CREATE TABLE Counter (Id INT IDENTITY, Label VARCHAR(20))"});
    TQdTableInfo& counter = tables.AddTable("", "Counter", false);
    // The declared "INT IDENTITY" comes back as plain "int", and "VARCHAR(20)" as "varchar"
    // without its length.
    EXPECT_EQ(counter.AllFields()[0].FieldType, "int");
    EXPECT_EQ(counter.AllFields()[0].CSharpType, "int");
    EXPECT_EQ(counter.AllFields()[1].FieldType, "varchar");
}

// A catalogue that cannot be read fails the call; the description added first stays.
TEST_F(TableBuilderOnSqlite, CatalogueFailureEscapesAndLeavesTheDescription) {
    // The path lies in a folder that does not exist, so reading the catalogue fails.
    auto unreachable = testsupport::DescribeSqlite(database.PathOf("missing/folder/shop.db"));
    TQdTableInfos other(nullptr, unreachable.get());
    EXPECT_ANY_THROW(other.AddTable("", "Orders", false));
    ASSERT_EQ(other.Count(), 1);
    EXPECT_EQ(other[0].Tablename(), "Orders");
    EXPECT_EQ(other[0].AllFields().Count(), 0);
}

}  // namespace
