/*
 * Tests the Assign methods of the table model's items and of a whole table description. Each test
 * fills a source, assigns it to a target, and checks which members are copied and which the target
 * keeps. They also check that a null source leaves the target as it was, and that a source of
 * another class raises EAssignError. Only the table button ignores both of those without throwing.
 * Owned objects such as child tables, procedure lists, buttons and images must come over as
 * independent copies, and setting them to null must leave empty objects, never null ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdTableInfo.h"
#include "data/DataSet.h"
#include "data/Errors.h"

namespace {

// Every member of source is set, and the target's CSharpType and DisplayWidth start with values
// different from the source's. That way kept values can be told apart from copied ones.
TEST(FieldInfoAssign, CopiesAllButCSharpTypeAndDisplayWidth) {
    TQdFieldInfos fields;
    TQdFieldInfo& source = fields.Add();
    source.AllowNull = true;
    source.ControlType = ctNumeric;
    source.CSharpName = "OrderId";
    source.CSharpType = "int";
    source.DataType = ftInteger;
    source.FieldDbType = dtPostgreSql;
    source.FieldName = "order id";
    source.FieldType = "int4";
    source.IsIdentity = true;
    source.IsPrimaryKey = true;
    source.IsReference = true;
    source.Length = 10;
    source.Precision = 9;
    source.Reserved = "r";
    source.Visible = true;
    source.DisplayWidth = 40;

    TQdFieldInfo& target = fields.Add();
    target.CSharpType = "string";
    target.DisplayWidth = 7;
    target.Assign(&source);

    EXPECT_TRUE(target.AllowNull);
    EXPECT_EQ(target.ControlType, ctNumeric);
    EXPECT_EQ(target.CSharpName, "OrderId");
    EXPECT_EQ(target.DataType, ftInteger);
    EXPECT_EQ(target.FieldDbType, dtPostgreSql);
    EXPECT_EQ(target.FieldName, "order id");
    EXPECT_EQ(target.FieldType, "int4");
    EXPECT_TRUE(target.IsIdentity);
    EXPECT_TRUE(target.IsPrimaryKey);
    EXPECT_TRUE(target.IsReference);
    EXPECT_EQ(target.Length, 10);
    EXPECT_EQ(target.Precision, 9);
    EXPECT_EQ(target.Reserved, "r");
    EXPECT_TRUE(target.Visible);
    EXPECT_EQ(target.CSharpType, "string");
    EXPECT_EQ(target.DisplayWidth, 7);
}

TEST(ItemAssign, NullSourceChangesNothingAndAnotherClassFails) {
    TQdFieldInfos fields;
    TQdFieldInfo& field = fields.Add();
    field.FieldName = "Id";
    TQdIndexInfos indexes;
    TQdIndexInfo& index = indexes.Add();
    index.INDEX_Name = "ix";
    TQdTriggerInfos triggers;
    TQdTriggerInfo& trigger = triggers.Add();
    trigger.Name = "tr";
    TQdImportedKeyInfos keys;
    TQdImportedKeyInfo& key = keys.Add();
    key.ColumnName = "CustomerId";

    // A null source is a no-op for all four item classes.
    for (TCollectionItem* item : std::initializer_list<TCollectionItem*>{&field, &index, &trigger, &key})
        EXPECT_NO_THROW(item->Assign(nullptr));
    EXPECT_EQ(field.FieldName, "Id");
    EXPECT_EQ(key.ColumnName, "CustomerId");

    // Each class is paired with a different one in turn, so every class's type check is tested.
    EXPECT_THROW(field.Assign(&index), EAssignError);
    EXPECT_THROW(index.Assign(&trigger), EAssignError);
    EXPECT_THROW(trigger.Assign(&key), EAssignError);
    EXPECT_THROW(key.Assign(&field), EAssignError);
    // The error message must name both the source class and the target class.
    try {
        field.Assign(&index);
    } catch (const EAssignError& e) {
        EXPECT_NE(std::string(e.what()).find("TQdIndexInfo"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("TQdFieldInfo"), std::string::npos) << e.what();
    }
}

// The aliases are copied as they are rather than derived again, and the target keeps its own
// RefObjectName.
TEST(ImportedKeyAssign, CopiesAliasesAsTheyAreAndKeepsRefObjectName) {
    TQdImportedKeyInfos keys;
    TQdImportedKeyInfo& source = keys.Add();
    source.ConstraintName = "fk_orders_customer";
    source.ColumnName = "CustomerId";
    source.SetTablename("Orders");
    source.TableAlias = "ord";
    source.ForeignSchema = "sales";
    source.SetForeignTableName("Customer");
    source.ForeignTableAlias = "cus";
    source.ForeignColumnName = "Id";
    source.ForeignFirstTextField = "Name";
    source.SelectFields().Add("Name");
    source.RefObjectName = "source";

    TQdImportedKeyInfo& target = keys.Add();
    target.RefObjectName = "target";
    target.Assign(&source);
    // Changing the source after the copy shows that SelectFields was copied, not shared.
    source.SelectFields().Add("Code");

    EXPECT_EQ(target.ConstraintName, "fk_orders_customer");
    EXPECT_EQ(target.ColumnName, "CustomerId");
    EXPECT_EQ(target.Tablename(), "Orders");
    EXPECT_EQ(target.TableAlias, "ord");
    EXPECT_EQ(target.ForeignSchema, "sales");
    EXPECT_EQ(target.ForeignTableName(), "Customer");
    EXPECT_EQ(target.ForeignTableAlias, "cus");
    EXPECT_EQ(target.ForeignColumnName, "Id");
    EXPECT_EQ(target.ForeignFirstTextField, "Name");
    EXPECT_EQ(target.SelectFields(), TStringList({"Name"}));
    EXPECT_EQ(target.RefObjectName, "target");
}

// Unlike the other items, a button copies only from another button. A source of another class, or
// null, leaves it unchanged without throwing.
TEST(TableButtonAssign, CopiesFromAButtonAndIgnoresEverythingElse) {
    TQdTableButtons buttons;
    TQdTableButton& source = buttons.Add();
    source.Caption = "Print";
    source.FunctionScript = "print()";
    source.Image().Data = "PNG";
    TQdTableButton& target = buttons.Add();
    target.Assign(&source);
    EXPECT_EQ(target.Caption, "Print");
    EXPECT_EQ(target.FunctionScript, "print()");
    EXPECT_EQ(target.Image().Data, "PNG");

    TQdFieldInfos fields;
    EXPECT_NO_THROW(target.Assign(&fields.Add()));
    EXPECT_NO_THROW(target.Assign(nullptr));
    EXPECT_EQ(target.Caption, "Print");
}

class TableAssign : public ::testing::Test {
protected:
    // The fixture's connection info is set to SQLite before any description uses it, and info is
    // declared before tables, which points to it.
    TableAssign() { info.SetDbType(dtSQLite); }

    // A description with something in every part that Assign copies.
    TQdTableInfo& FilledTable() {
        TQdTableInfo& table = tables.Add();
        table.SetTablename("CustomerOrders");
        table.SetSQL("SELECT * FROM [CustomerOrders]");
        table.TableAlias = "custord";
        table.Name = "CustomerOrders";
        table.Schema = "main";
        table.TableNameAsControlName = "CustomerOrders";
        table.SQLForDisplay = "SELECT \r\n";
        table.FilterSQL = "where a = 1";
        table.ObjectType = otReport;
        table.Category = "Sales";
        table.ChildTable = "Lines";
        table.ChildTableColumn = "OrderId";
        table.ChildParentColumn = "Id";
        table.ReportXML = "<r/>";
        table.CubeXML = "<c/>";
        table.Chart = "bar";
        table.OnLoadFormScript = "load";
        table.BeforeSaveScript = "bs";
        table.AfterSaveSaveScript = "as";
        table.BeforeDeleteScript = "bd";
        table.AfterDeleteScript = "ad";
        table.AfterScrollScript = "sc";
        table.OnFieldChangeScript = "fc";
        table.FunctionScript = "fn";
        table.CustomForm = "form";
        table.AiScanContext = "ai";
        table.TextFields = "tf";
        table.DetailFields = "df";
        table.RowColorCondition = "a > 1";
        table.RowColor = 0xFF00FF;
        table.OrderByFieldName = "Id";
        table.OrderType = ortDescending;
        table.RestPublish = true;
        // All four field lists get one "Id" field, so each list's copy can be checked on its own.
        for (TQdFieldInfos* fields : {&table.AllFields(), &table.Fields(), &table.PrimaryKeys(), &table.Identities()})
            fields->Add().FieldName = "Id";
        table.Indexes().Add().INDEX_Name = "ix_id";
        table.Triggers().Add().Name = "tr_orders";
        TQdImportedKeyInfo& key = table.ImportedKeys().Add();
        key.ColumnName = "CustomerId";
        key.SelectFields().Add("Name");
        table.CustomButtons().Add().Caption = "Print";
        table.Children().Add().SetTablename("Lines");
        table.Image().Data = "PNG";
        table.RelatedProcedures().Add("sp_orders");
        return table;
    }

    TQdDbConnectionInfo info{true};
    TQdTableInfos tables{nullptr, &info};
};

TEST_F(TableAssign, CopiesTheDescriptionByContent) {
    TQdTableInfo& source = FilledTable();
    TQdTableInfo& target = tables.Add();
    target.Assign(&source);

    EXPECT_EQ(target.Tablename(), "CustomerOrders");
    EXPECT_EQ(target.TableAlias, "custord");  // copied, not derived again
    EXPECT_EQ(target.SQL(), "SELECT * FROM [CustomerOrders]");
    EXPECT_EQ(target.Name, "CustomerOrders");
    EXPECT_EQ(target.Schema, "main");
    EXPECT_EQ(target.TableNameAsControlName, "CustomerOrders");
    EXPECT_EQ(target.SQLForDisplay, "SELECT \r\n");
    EXPECT_EQ(target.FilterSQL, "where a = 1");
    EXPECT_EQ(target.ObjectType, otReport);
    EXPECT_EQ(target.Category, "Sales");
    // The child-table settings are checked through HasDetails rather than member by member.
    EXPECT_TRUE(target.HasDetails());
    EXPECT_EQ(target.ReportXML, "<r/>");
    EXPECT_EQ(target.CubeXML, "<c/>");
    EXPECT_EQ(target.Chart, "bar");
    // The eight scripts are compared as one string, so a script copied into the wrong member
    // changes the result.
    EXPECT_EQ(target.OnLoadFormScript + target.BeforeSaveScript + target.AfterSaveSaveScript +
                  target.BeforeDeleteScript + target.AfterDeleteScript + target.AfterScrollScript +
                  target.OnFieldChangeScript + target.FunctionScript,
              "loadbsasbdadscfcfn");
    EXPECT_EQ(target.CustomForm, "form");
    EXPECT_EQ(target.AiScanContext, "ai");
    EXPECT_EQ(target.TextFields, "tf");
    EXPECT_EQ(target.DetailFields, "df");
    EXPECT_EQ(target.RowColorCondition, "a > 1");
    EXPECT_EQ(target.RowColor, 0xFF00FF);
    for (const TQdFieldInfos* fields :
         {&target.AllFields(), &target.Fields(), &target.PrimaryKeys(), &target.Identities()}) {
        ASSERT_EQ(fields->Count(), 1);
        EXPECT_EQ((*fields)[0].FieldName, "Id");
    }
    EXPECT_EQ(target.Indexes()[0].INDEX_Name, "ix_id");
    EXPECT_EQ(target.Triggers()[0].Name, "tr_orders");
    EXPECT_EQ(target.ImportedKeys()[0].SelectFields(), TStringList({"Name"}));
    EXPECT_EQ(target.CustomButtons()[0].Caption, "Print");
    ASSERT_EQ(target.Children().Count(), 1);
    EXPECT_EQ(target.Children()[0].Tablename(), "Lines");
    EXPECT_EQ(target.Image().Data, "PNG");
    EXPECT_EQ(target.RelatedProcedures(), TStringList({"sp_orders"}));

    // Copies, not shared objects.
    source.AllFields()[0].FieldName = "Changed";
    // Clearing and changing the source afterwards must leave the target's fields, children and
    // procedures as they were copied.
    source.Children().Clear();
    source.RelatedProcedures().Add("sp_more");
    EXPECT_EQ(target.AllFields()[0].FieldName, "Id");
    EXPECT_EQ(target.Children().Count(), 1);
    EXPECT_EQ(target.RelatedProcedures().Count(), 1);
}

// The target's ordering, publishing flag, query and owning collection are not copied. Its query
// keeps the name and SQL it had before Assign.
TEST_F(TableAssign, TargetKeepsOrderingPublishingAndItsOwnQuery) {
    TQdTableInfo& source = FilledTable();
    TQdTableInfo& target = tables.Add();
    target.SetTablename("Target");
    target.SetSQL("SELECT 1");
    target.OrderByFieldName = "Name";
    target.OrderType = ortAscending;
    target.RestPublish = false;

    target.Assign(&source);

    EXPECT_EQ(target.OrderByFieldName, "Name");
    EXPECT_EQ(target.OrderType, ortAscending);
    EXPECT_FALSE(target.RestPublish);
    EXPECT_NE(target.Query(), source.Query());
    EXPECT_EQ(target.Query()->GetDataset()->Name(), "TargetData");
    EXPECT_EQ(target.Query()->SQL()->Text(), "SELECT 1\r\n");
    EXPECT_EQ(target.TableInfos(), &tables);
}

TEST_F(TableAssign, NullSourceChangesNothingAndAnotherClassFails) {
    TQdTableInfo& table = FilledTable();
    table.Assign(nullptr);
    EXPECT_EQ(table.Tablename(), "CustomerOrders");
    TQdFieldInfos fields;
    // Assigning a field to a table description raises EAssignError.
    EXPECT_THROW(table.Assign(&fields.Add()), EAssignError);
}

TEST_F(TableAssign, ReplacedOwnedObjectsAreCopiedAndNeverNull) {
    TQdTableInfo& source = FilledTable();
    // The setters take ownership of the objects passed in, and Assign must copy the replaced
    // objects, not the originals.
    auto procedures = std::make_unique<TStringList>(TStringList{"sp_a", "sp_b"});
    source.SetRelatedProcedures(std::move(procedures));
    auto children = std::make_unique<TQdTableInfos>(nullptr, &info);
    children->Add().SetTablename("Notes");
    source.SetChildren(std::move(children));

    TQdTableInfo& target = tables.Add();
    target.Assign(&source);
    EXPECT_EQ(target.RelatedProcedures(), TStringList({"sp_a", "sp_b"}));
    EXPECT_EQ(target.Children()[0].Tablename(), "Notes");

    // Setting each owned object to null leaves an empty one behind. The rebuilt children
    // collection keeps the table's connection info.
    source.SetImage(nullptr);
    source.SetCustomButtons(nullptr);
    source.SetChildren(nullptr);
    source.SetRelatedProcedures(nullptr);
    EXPECT_EQ(source.Image().Data, "");
    EXPECT_EQ(source.CustomButtons().Count(), 0);
    EXPECT_EQ(source.Children().DbInfo(), &info);
    EXPECT_EQ(source.RelatedProcedures().Count(), 0);
}

}  // namespace
