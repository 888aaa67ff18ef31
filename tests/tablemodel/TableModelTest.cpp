/*
 * Unit tests of the table model that need no live database. A fixture binds a TQdTableInfos
 * collection to an unconnected SQLite connection description and adds tables through NewTable. The
 * tests check that setting a table name derives the alias and the query dataset's name, that
 * SetSQL pushes text to the query only when it changes, and how field lookup, detail checks and
 * filter text behave. Further tests cover imported-key lookups, alias derivation, combo names and
 * the quoting of field and column names, checked for each database kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdStringUtils.h"
#include "QdTableInfo.h"
#include "data/DataSet.h"
#include "data/Errors.h"

namespace {

// Tables of an SQLite connection with driver objects, never connected: the model only
// names the query's dataset and sets its text.
class TableModel : public ::testing::Test {
protected:
    // The body runs after info and tables are built, so the type is set on the connection the
    // collection already points to, before any table exists.
    TableModel() { info.SetDbType(dtSQLite); }

    // The returned reference is the collection's own element, and setting the name here already
    // derives the alias and names the dataset: "Valid" gives "ValidData".
    TQdTableInfo& NewTable(const std::string& name) {
        TQdTableInfo& table = tables.Add();
        table.SetTablename(name);
        return table;
    }

    // Dereferences the query without a check, so this helper only works for tables of a bound
    // collection.
    static std::string DatasetName(const TQdTableInfo& table) { return table.Query()->GetDataset()->Name(); }

    TQdDbConnectionInfo info{true};
    // Bound to info, so each added table gets its own query; the unbound test below shows that a
    // default-built collection's tables get none.
    TQdTableInfos tables{nullptr, &info};
};

TEST_F(TableModel, TableHasItsOwnQueryOnTheCollectionsConnection) {
    TQdTableInfo& first = NewTable("Customer");
    TQdTableInfo& second = NewTable("Orders");
    ASSERT_NE(first.Query(), nullptr);
    EXPECT_NE(first.Query(), second.Query());
    EXPECT_EQ(first.TableInfos(), &tables);
    EXPECT_EQ(first.Children().DbInfo(), &info);
    EXPECT_EQ(first.DisplayName(), "Customer");
}

// Alias and dataset name are rewritten even when the same name is set again, which overwrites the
// hand-set alias "x" and dataset name "Other".
TEST_F(TableModel, SettingTablenameDerivesAliasAndNamesDatasetEveryTime) {
    TQdTableInfo& table = NewTable("CustomerOrders");
    EXPECT_EQ(table.TableAlias, "co");
    EXPECT_EQ(DatasetName(table), "CustomerOrdersData");

    table.TableAlias = "x";
    table.Query()->GetDataset()->SetName("Other");
    table.SetTablename("CustomerOrders");
    EXPECT_EQ(table.TableAlias, "co");
    EXPECT_EQ(DatasetName(table), "CustomerOrdersData");

    // The space and the hyphen are dropped, and the leading digit does not stay: "1st
    // Quarter-Sales" gives "NstQuarterSalesData".
    table.SetTablename("1st Quarter-Sales");
    EXPECT_EQ(DatasetName(table), "NstQuarterSalesData");
}

// The dataset name is cosmetic: a name that gives no valid component name must not make
// the table unloadable, nor leave the dataset named after the previous table.
TEST_F(TableModel, TablenameThatGivesNoComponentNameLeavesDatasetUnnamed) {
    // Each case starts from a fresh table named "Valid", so an empty dataset name shows the old
    // name was cleared, not merely kept.
    for (const std::string name : {"_1x", "-2024 sales", " 9"}) {
        SCOPED_TRACE(name);
        TQdTableInfo& table = NewTable("Valid");
        ASSERT_EQ(DatasetName(table), "ValidData");
        EXPECT_NO_THROW(table.SetTablename(name));
        EXPECT_EQ(table.Tablename(), name);
        EXPECT_EQ(table.TableAlias, MakeAlias(name));
        EXPECT_EQ(DatasetName(table), "");
    }
}

TEST_F(TableModel, SettingSqlSetsQueryTextOnlyWhenItChanges) {
    TQdTableInfo& table = NewTable("Orders");
    table.SetSQL("SELECT * FROM [Orders]");
    // The query text comes back with a trailing "\r\n" ending its last line.
    EXPECT_EQ(table.Query()->SQL()->Text(), "SELECT * FROM [Orders]\r\n");

    // The query text is changed behind the table, yet SetSQL with its previous string leaves it
    // alone: the comparison is against the table's last SQL, not the query's text.
    table.Query()->SQL()->SetText("SELECT 1");
    table.SetSQL("SELECT * FROM [Orders]");
    EXPECT_EQ(table.Query()->SQL()->Text(), "SELECT 1\r\n");

    table.SetSQL("select * from [Orders]");  // differs in case only: a new text
    EXPECT_EQ(table.Query()->SQL()->Text(), "select * from [Orders]\r\n");
}

// A default-built collection has no connection. Its tables have no query, yet the name and SQL
// setters still work, and AddTable throws EDatabaseError without adding an entry.
TEST(TableModelUnbound, TableOfAnUnboundCollectionHasNoQueryAndCannotBeLoaded) {
    TQdTableInfos tables;
    TQdTableInfo& table = tables.Add();
    EXPECT_EQ(table.Query(), nullptr);
    table.SetTablename("Orders");
    table.SetSQL("SELECT 1");
    EXPECT_EQ(table.TableAlias, "o");
    EXPECT_EQ(table.SQL(), "SELECT 1");

    EXPECT_THROW(tables.AddTable("", "Orders", false), EDatabaseError);
    EXPECT_EQ(tables.Count(), 1);
}

TEST_F(TableModel, FieldInfoByNameIgnoresAsciiCaseAndTakesTheFirst) {
    TQdTableInfo& table = NewTable("T");
    for (const char* name : {"Id", "NAME", "name", "Größe"}) {
        TQdFieldInfo& field = table.AllFields().Add();
        field.FieldName = name;
        // Reserved records each field's 1-based position read after Add, so "NAME" holds "2" and
        // "name" "3". The lookup of "Name" must return "2", the first match.
        field.Reserved = std::to_string(table.AllFields().Count());
    }
    ASSERT_NE(table.FieldInfoByName("Name"), nullptr);
    EXPECT_EQ(table.FieldInfoByName("Name")->Reserved, "2");
    EXPECT_EQ(table.FieldInfoByName("iD")->Reserved, "1");
    EXPECT_EQ(table.FieldInfoByName("GRÖSSE"), nullptr);  // only ASCII letters fold
    EXPECT_EQ(table.FieldInfoByName("Missing"), nullptr);
}

// Whitespace-only text, including tab, CR and LF, counts as blank, as does an empty child table
// name.
TEST_F(TableModel, HasDetailsNeedsAllThreeChildTextsNonBlank) {
    struct Case {
        const char* table;
        const char* column;
        const char* parent;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{{"Lines", "OrderId", "Id", true},
                                           {"Lines", "   ", "Id", false},
                                           {"Lines", "OrderId", "\t\r\n", false},
                                           {"", "OrderId", "Id", false}}) {
        TQdTableInfo& table = NewTable("Orders");
        table.ChildTable = c.table;
        table.ChildTableColumn = c.column;
        table.ChildParentColumn = c.parent;
        EXPECT_EQ(table.HasDetails(), c.expected) << c.table << "/" << c.column << "/" << c.parent;
    }
}

// Filter gives the text after "where" in any case, with a leading space. FilterWithAlias prefixes
// every word except AND and or, so the single word "Age=3" becomes "c.Age=3".
TEST_F(TableModel, FilterTakesTheWordsAfterWhere) {
    TQdTableInfo& table = NewTable("Customer");
    table.FilterSQL = "select * from t where Age > 5";
    EXPECT_EQ(table.Filter(), " Age > 5");

    table.TableAlias = "c";
    table.FilterSQL = "WHERE Name = 1 AND Age = 3";
    EXPECT_EQ(table.FilterWithAlias(), " c.Name c.= c.1 AND c.Age c.= c.3");

    // Double quotes are removed and a doubled one inside becomes one ("a""b" gives a"b), and the
    // two spaces before Age collapse to one.
    table.FilterSQL = "x\twhere \"First Name\" = \"a\"\"b\" or  Age=3";
    EXPECT_EQ(table.Filter(), " First Name = a\"b or Age=3");
    EXPECT_EQ(table.FilterWithAlias(), " c.First Name c.= c.a\"b or c.Age=3");

    // Without a where, both give empty text, not a lone space.
    table.FilterSQL = "select * from t";
    EXPECT_EQ(table.Filter(), "");
    EXPECT_EQ(table.FilterWithAlias(), "");
}

// Sets both table names through their setters so the aliases are derived as on any key.
TQdImportedKeyInfo& AddKey(TQdImportedKeyInfos& keys, const std::string& column, const std::string& table,
                           const std::string& foreignTable) {
    TQdImportedKeyInfo& key = keys.Add();
    key.ColumnName = column;
    key.SetTablename(table);
    key.SetForeignTableName(foreignTable);
    return key;
}

// Column names match in any case. A key whose table and foreign table differ only in case counts
// as pointing to itself, and table names are never searched.
TEST(ImportedKeys, HasReferenceIgnoresCaseAndSelfReferences) {
    TQdImportedKeyInfos keys;
    EXPECT_FALSE(keys.HasReference("CustomerId"));
    AddKey(keys, "ParentId", "Employee", "EMPLOYEE");
    AddKey(keys, "CustomerId", "Orders", "Customer");

    EXPECT_TRUE(keys.HasReference("customerid"));
    EXPECT_FALSE(keys.HasReference("ParentId"));  // points back to its own table
    EXPECT_FALSE(keys.HasReference("Customer"));
}

TEST(ImportedKeys, IndexOfColumnStripsQuotesComparesExactlyAndSkipsSelfReferences) {
    TQdImportedKeyInfos keys;
    // Key 0 refers to its own table and is skipped, so "ParentId" finds key 2. Any of the three
    // quote styles is stripped before an exact comparison, so "customerid" is not found.
    AddKey(keys, "ParentId", "Orders", "Orders");
    AddKey(keys, "CustomerId", "Orders", "Customer");
    AddKey(keys, "ParentId", "Orders", "Archive");

    struct Case {
        const char* name;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"CustomerId", 1},
                                           {"[CustomerId]", 1},
                                           {"\"CustomerId\"", 1},
                                           {"`CustomerId`", 1},
                                           {"customerid", -1},
                                           {"ParentId", 2},
                                           {"Missing", -1}})
        EXPECT_EQ(keys.IndexOfColumn(c.name), c.expected) << c.name;

    TQdImportedKeyInfos caseOnly;
    AddKey(caseOnly, "ParentId", "Orders", "orders");  // another table when compared exactly
    EXPECT_EQ(caseOnly.IndexOfColumn("ParentId"), 0);
}

TEST(ImportedKeys, TableNamesDeriveAliasesOnlyWhenTheyChange) {
    TQdImportedKeyInfos keys;
    TQdImportedKeyInfo& key = AddKey(keys, "CustomerId", "CustomerOrders", "tblCustomer");
    EXPECT_EQ(key.TableAlias, "co");
    EXPECT_EQ(key.ForeignTableAlias, "c");

    // Setting the same names again keeps hand-set aliases, unlike TQdTableInfo::SetTablename,
    // which rewrites them every time.
    key.TableAlias = "x";
    key.ForeignTableAlias = "y";
    key.SetTablename("CustomerOrders");
    key.SetForeignTableName("tblCustomer");
    EXPECT_EQ(key.TableAlias, "x");
    EXPECT_EQ(key.ForeignTableAlias, "y");
    EXPECT_EQ(key.DisplayName(), "CustomerId");
}

TEST(ImportedKeys, SelectFieldsComboNameJoinsTableAndField) {
    TQdImportedKeyInfos keys;
    TQdImportedKeyInfo& key = AddKey(keys, "CustomerId", "Orders", "Customer");
    // The name joins the foreign table and the selected field ("Customer" + "Name"). An index
    // outside SelectFields throws EListError, as does Items past the single key.
    EXPECT_THROW(key.SelectFieldsComboName(0), EListError);
    key.SelectFields().Add("Name");
    EXPECT_EQ(key.SelectFieldsComboName(0), "CustomerName");
    EXPECT_THROW(key.SelectFieldsComboName(1), EListError);
    EXPECT_THROW(keys.Items(1), EListError);
}

// Each operation has its own column of quoting rules; the closing mark is doubled.
TEST(QuotedNames, EachOperationFollowsItsOwnRules) {
    // The name holds all three closing marks, so each style must double exactly its own mark and
    // leave the others.
    const std::string name = "a]b\"c`d";
    const std::string brackets = "[a]]b\"c`d]";
    const std::string doubleQuotes = "\"a]b\"\"c`d\"";
    const std::string backquotes = "`a]b\"c``d`";
    struct Case {
        TQdDatabaseType kind;
        std::string field;
        std::string column;
        std::string foreignColumn;
    };
    const std::vector<Case> cases = {
        {dtMsSql, brackets, brackets, brackets},
        {dtOracle, doubleQuotes, doubleQuotes, doubleQuotes},
        {dtMySql, backquotes, name, backquotes},
        {dtSQLite, doubleQuotes, doubleQuotes, doubleQuotes},  // its brackets cannot hold a "]"
        {dtFirebirdd, name, doubleQuotes, doubleQuotes},
        {dtPostgreSql, name, name, doubleQuotes},
        {dtWebService, name, name, name},
    };
    TQdFieldInfos fields;
    TQdFieldInfo& field = fields.Add();
    field.FieldName = name;
    TQdImportedKeyInfos keys;
    TQdImportedKeyInfo& key = keys.Add();
    key.ColumnName = name;
    key.ForeignColumnName = name;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(field.GetQuotedFieldName(c.kind), c.field);
        EXPECT_EQ(key.GetQuotedColumnName(c.kind), c.column);
        EXPECT_EQ(key.GetQuotedForeignColumnName(c.kind), c.foreignColumn);
    }
}

}  // namespace
