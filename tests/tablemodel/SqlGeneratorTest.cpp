/*
 * Checks the text TQdSqlGenerator writes for hand-built descriptions, by kind: 0 the display
 * SELECT, 1 that SELECT with a key WHERE, 2 INSERT, 3 UPDATE, 4 DELETE, 5 all of these in order; 6
 * and -1 give empty text. The fixture's connection is set to SQLite, so names come in brackets.
 * Tests add tables to the fixture's tables, which holds &info, so changing info's type alters what
 * the next Generate writes. Expected text is built with Lines, because the generator's items end
 * up CR LF separated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneratorModels.h"
#include "QdDbConnectionInfo.h"
#include "QdSqlGenerator.h"
#include "QdTableInfo.h"
#include "data/StringList.h"

namespace {

using namespace generatormodels;

// Every line followed by CR LF, as the web service receives the display SELECT.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    // Every line gets its CR LF, the last included, so a trailing "" stands for a blank line:
    // Lines({"a", ""}) is "a\r\n\r\n".
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class SqlGenerator : public ::testing::Test {
protected:
    // The type picks the identifier quotes; SQLite gives brackets.
    SqlGenerator() { info.SetDbType(dtSQLite); }

    std::string Generate(TQdTableInfo& table, int kind) {
        // A new generator for each call, so no state carries over between kinds.
        return TQdSqlGenerator(info).GenerateQuery(table, kind)->Text();
    }

    // Orders (Id key and identity, CustomerId a reference to Customer shown by Name,
    // OrderDate).
    TQdTableInfo& Orders() {
        // The alias "o" is derived from "Orders", and the display column is named from the foreign
        // table plus its display field: CustomerName.
        return AddTable(tables, "Orders", {{"Id", kKey | kIdentity}, {"CustomerId", kReference}, {"OrderDate"}},
                        {{"CustomerId", "Customer", "Id", "Name"}});
    }

    TQdDbConnectionInfo info;
    TQdTableInfos tables{nullptr, &info};
};

TEST_F(SqlGenerator, DisplaySelectReadsLineByLine) {
    // The display line comes right after its reference column, and only the last select line has
    // no comma.
    EXPECT_EQ(Generate(Orders(), 0), Lines({"SELECT ", "    o.[Id],", "    o.[CustomerId],",
                                            "    t1.[Name] CustomerName,", "    o.[OrderDate]", "", "FROM [Orders] o",
                                            " LEFT JOIN  [Customer] t1 ON [o].[CustomerId] = t1.[Id]", ""}));
}

TEST_F(SqlGenerator, DisplaySelectItemsAreKeywordLinesAndBlocks) {
    auto items = TQdSqlGenerator(info).GenerateQuery(Orders(), 0);
    // The items are "SELECT ", one block of column lines that already ends in CR LF, the FROM
    // line, and the join block. Text adds a CR LF after each item, so the block's ending becomes
    // the blank line seen in the test above.
    EXPECT_EQ(*items, TStringList({"SELECT ",
                                   "    o.[Id],\r\n    o.[CustomerId],\r\n    t1.[Name] CustomerName,\r\n"
                                   "    o.[OrderDate]\r\n",
                                   "FROM [Orders] o", " LEFT JOIN  [Customer] t1 ON [o].[CustomerId] = t1.[Id]\r\n"}));
}

TEST_F(SqlGenerator, TableWithoutKeysHasAnEmptyJoinBlock) {
    TQdTableInfo& table = AddTable(tables, "Region", {{"Code", kKey}, {"Title"}});
    // With no keys the join block is an empty item, which Text turns into the final blank line
    // after FROM.
    EXPECT_EQ(Generate(table, 0), Lines({"SELECT ", "    r.[Code],", "    r.[Title]", "", "FROM [Region] r", ""}));
}

TEST_F(SqlGenerator, LastReferenceColumnKeepsItsCommaOnlyBeforeADisplayLine) {
    TQdTableInfo& shown = AddTable(tables, "Orders", {{"Id", kKey}, {"CustomerId", kReference}},
                                   {{"CustomerId", "Customer", "Id", "Name"}});
    // With a display field, CustomerId keeps its comma because the display line follows it.
    EXPECT_EQ(Generate(shown, 0),
              Lines({"SELECT ", "    o.[Id],", "    o.[CustomerId],", "    t1.[Name] CustomerName", "",
                     "FROM [Orders] o", " LEFT JOIN  [Customer] t1 ON [o].[CustomerId] = t1.[Id]", ""}));

    TQdTableInfo& bare =
        AddTable(tables, "Orders", {{"Id", kKey}, {"CustomerId", kReference}}, {{"CustomerId", "Customer", "Id", ""}});
    // Without a display field there is no display line, so CustomerId is last and loses its comma,
    // but the join is still written.
    EXPECT_EQ(Generate(bare, 0), Lines({"SELECT ", "    o.[Id],", "    o.[CustomerId]", "", "FROM [Orders] o",
                                        " LEFT JOIN  [Customer] t1 ON [o].[CustomerId] = t1.[Id]", ""}));
}

// Consecutive keys to one table share its join and number; numbers then skip.
TEST_F(SqlGenerator, ConsecutiveKeysToOneTableFormARun) {
    TQdTableInfo& table =
        AddTable(tables, "Shipment",
                 {{"Id", kKey}, {"A", kReference}, {"B", kReference}, {"C", kReference}, {"RegionCode", kReference}},
                 {{"A", "Depot", "X", "Name"},
                  {"B", "Depot", "Y", "Name"},
                  {"C", "Depot", "Z", "Name"},
                  {"RegionCode", "Region", "Code", "Title"}});
    // A, B and C point at Depot one after another, so they share t1 and one join whose ON ANDs
    // their three conditions; each still gets its own display line. RegionCode is the fourth key,
    // so its join is t4 and not t2.
    EXPECT_EQ(Generate(table, 0),
              Lines({"SELECT ", "    s.[Id],", "    s.[A],", "    t1.[Name] DepotName,", "    s.[B],",
                     "    t1.[Name] DepotName,", "    s.[C],", "    t1.[Name] DepotName,", "    s.[RegionCode],",
                     "    t4.[Title] RegionTitle", "", "FROM [Shipment] s",
                     " LEFT JOIN  [Depot] t1 ON [s].[A] = t1.[X] AND [s].[B] = t1.[Y] AND [s].[C] = t1.[Z]",
                     " LEFT JOIN  [Region] t4 ON [s].[RegionCode] = t4.[Code]", ""}));
}

TEST_F(SqlGenerator, TwoKeysAndAnotherTableBetweenThemGiveSeparateJoins) {
    TQdTableInfo& table = AddTable(
        tables, "Transfer", {{"Id", kKey}, {"FromId", kReference}, {"RegionCode"}, {"ToId", kReference}},
        {{"FromId", "Account", "Id", "Name"}, {"RegionCode", "Region", "Code", ""}, {"ToId", "Account", "Id", "Name"}});
    // The Region key sits between the two Account keys, so the run breaks: FromId gets t1,
    // RegionCode t2 (a join without a display line, since its display field is empty) and ToId t3.
    // The alias of Transfer is "t".
    const std::string text = Generate(table, 0);
    EXPECT_NE(text.find("    t1.[Name] AccountName,\r\n    t.[RegionCode],\r\n    t.[ToId],\r\n"
                        "    t3.[Name] AccountName\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(Lines({" LEFT JOIN  [Account] t1 ON [t].[FromId] = t1.[Id]",
                               " LEFT JOIN  [Region] t2 ON [t].[RegionCode] = t2.[Code]",
                               " LEFT JOIN  [Account] t3 ON [t].[ToId] = t3.[Id]"})),
              std::string::npos)
        << text;
}

TEST_F(SqlGenerator, SelfReferenceJoinsButGetsNoDisplayLine) {
    TQdTableInfo& table = AddTable(tables, "Employee", {{"Id", kKey}, {"ManagerId", kReference}, {"Name"}},
                                   {{"ManagerId", "Employee", "Id", "Name"}});
    // ManagerId refers to Employee itself: the join t1 is written, but no display line is added.
    EXPECT_EQ(Generate(table, 0),
              Lines({"SELECT ", "    e.[Id],", "    e.[ManagerId],", "    e.[Name]", "", "FROM [Employee] e",
                     " LEFT JOIN  [Employee] t1 ON [e].[ManagerId] = t1.[Id]", ""}));
}

// Kinds 1 to 4 for a table with a two-column key, one of them an identity. Key
// conditions use CSharpName in kind 1 and FieldName in kinds 3 and 4.
TEST_F(SqlGenerator, KeyedStatementsOfATwoColumnKey) {
    // "Order No" holds a space, so it shows where FieldName and CSharpName differ; the alias "ol"
    // comes from OrderLines.
    TQdTableInfo& table = AddTable(tables, "OrderLines", {{"LineId", kKey | kIdentity}, {"Order No", kKey}, {"Qty"}});
    const std::string select =
        Lines({"SELECT ", "    ol.[LineId],", "    ol.[Order No],", "    ol.[Qty]", "", "FROM [OrderLines] ol", ""});
    // Kind 1 is the whole kind 0 text followed by the key WHERE; its parameters here are :LineId
    // and :OrderNo.
    EXPECT_EQ(Generate(table, 1), select + Lines({"WHERE ol.[LineId]=:LineId", " AND ol.[Order No]=:OrderNo"}));
    // The identity column LineId is left out of INSERT, and the parameter keeps the field's own
    // name, space and all.
    EXPECT_EQ(Generate(table, 2), Lines({"INSERT INTO [OrderLines]", "(", "    [Order No],", "    [Qty]", "", ")",
                                         "VALUES ", "(", "    :Order No,", "    :Qty", "", ")"}));
    // SET parameters take the CSharpName form (:OrderNo), while the WHERE parameters keep the
    // field name (:Order No).
    EXPECT_EQ(Generate(table, 3),
              Lines({"UPDATE [OrderLines]", "SET ", "    [Order No]=:OrderNo,", "    [Qty]=:Qty", "",
                     "WHERE [OrderLines].[LineId]=:LineId", " AND [OrderLines].[Order No]=:Order No"}));
    EXPECT_EQ(Generate(table, 4), Lines({"DELETE FROM [OrderLines]", "WHERE [OrderLines].[LineId]=:LineId",
                                         " AND [OrderLines].[Order No]=:Order No"}));
    // Kind 5 is kinds 0 to 4 joined in order, with nothing between them.
    EXPECT_EQ(Generate(table, 5),
              Generate(table, 0) + Generate(table, 1) + Generate(table, 2) + Generate(table, 3) + Generate(table, 4));
    EXPECT_EQ(Generate(table, 6), "");
    EXPECT_EQ(Generate(table, -1), "");
}

TEST_F(SqlGenerator, IdentityColumnsOnlyGiveEmptyInsertAndSetBlocks) {
    TQdTableInfo& table = AddTable(tables, "Counter", {{"Id", kKey | kIdentity}, {"Stamp", kIdentity}});
    // With every column an identity, the column lists are empty yet keep their blank lines, so the
    // statement's shape does not change.
    EXPECT_EQ(Generate(table, 2), Lines({"INSERT INTO [Counter]", "(", "", ")", "VALUES ", "(", "", ")"}));
    EXPECT_EQ(Generate(table, 3), Lines({"UPDATE [Counter]", "SET ", "", "WHERE [Counter].[Id]=:Id"}));
}

TEST_F(SqlGenerator, KeyedKindsNeedPrimaryKeys) {
    TQdTableInfo& table = AddTable(tables, "Log", {{"At"}, {"Text"}});
    EXPECT_NO_THROW(Generate(table, 0));
    EXPECT_NO_THROW(Generate(table, 2));
    // Kinds 0 and 2 work without keys. Kind 9 throws here as well, so the key check is not
    // confined to kinds 1 to 5, though kind 6 gives empty text on a table that has keys.
    for (int kind : {1, 3, 4, 5, 9}) {
        try {
            Generate(table, kind);
            // Reached only when Generate returned instead of throwing.
            ADD_FAILURE() << "kind " << kind << " built without primary keys";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No primary keys found!");
        }
    }
}

TEST_F(SqlGenerator, BlankAliasIsDerivedAndKept) {
    TQdTableInfo& table = AddTable(tables, "CustomerOrders", {{"Id", kKey}});
    // An alias of only whitespace counts as none: "co" is derived from CustomerOrders and written
    // back into the description.
    table.TableAlias = " \t";
    EXPECT_EQ(Generate(table, 0), Lines({"SELECT ", "    co.[Id]", "", "FROM [CustomerOrders] co", ""}));
    EXPECT_EQ(table.TableAlias, "co");

    // An alias that is not blank is used as given.
    table.TableAlias = "cust";
    EXPECT_EQ(Generate(table, 0), Lines({"SELECT ", "    cust.[Id]", "", "FROM [CustomerOrders] cust", ""}));
}

// MakeAlias can give an alias that SQL cannot take unquoted; the statement then uses t0,
// also where a key's condition names the table, and the description keeps its alias.
TEST_F(SqlGenerator, AliasThatCannotStandInSqlIsReplaced) {
    struct Case {
        std::string table;
        std::string alias;
    };
    // Each alias is what MakeAlias leaves in the description; the statement uses t0 in its place.
    for (const Case& c : std::vector<Case>{
             {"1st", "1"}, {"_x", "_"}, {"OrderRows", "or"}, {"InvoiceNumbers", "in"}, {"Über", "\xC3"}}) {
        SCOPED_TRACE(c.table);
        TQdTableInfo& table = AddTable(tables, c.table, {{"Id", kKey}, {"CustomerId", kReference}},
                                       {{"CustomerId", "Customer", "Id", "Name"}});
        const std::string wrapped = "[" + c.table + "]";
        EXPECT_EQ(Generate(table, 0),
                  Lines({"SELECT ", "    t0.[Id],", "    t0.[CustomerId],", "    t1.[Name] CustomerName", "",
                         "FROM " + wrapped + " t0", " LEFT JOIN  [Customer] t1 ON t0.[CustomerId] = t1.[Id]", ""}));
        // Cutting off the kind 0 prefix leaves only the WHERE, which also names t0.
        EXPECT_EQ(Generate(table, 1).substr(Generate(table, 0).size()), Lines({"WHERE t0.[Id]=:Id"}));
        EXPECT_EQ(table.TableAlias, c.alias);
    }
}

TEST_F(SqlGenerator, DisplayAliasThatCannotStandBareIsQuoted) {
    TQdTableInfo& table = AddTable(tables, "Orders", {{"Id", kKey}, {"StatusId", kReference}},
                                   {{"StatusId", "Order Status", "Id", "Name"}});
    // The display alias built from "Order Status" has a space in it, so it is wrapped in the
    // kind's quotes.
    EXPECT_NE(Generate(table, 0).find("    t1.[Name] [Order StatusName]\r\n"), std::string::npos);
}

// Names are wrapped in the quotes of the connection's kind; the display line is still
// found through the quoted column name.
TEST_F(SqlGenerator, NamesAreQuotedForTheConnectionsKind) {
    struct Case {
        TQdDatabaseType kind;
        std::function<std::string(const std::string&)> quote;
    };
    const std::vector<Case> cases = {
        {dtMsSql, [](const std::string& n) { return "[" + n + "]"; }},
        {dtWebService, [](const std::string& n) { return "[" + n + "]"; }},
        {dtMySql, [](const std::string& n) { return "`" + n + "`"; }},
        {dtPostgreSql, [](const std::string& n) { return "\"" + n + "\""; }},
        {dtOracle, [](const std::string& n) { return "\"" + n + "\""; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // info is the connection that tables holds, so this changes the quoting of the next
        // Generate; Orders() adds a fresh table on each pass.
        info.SetDbType(c.kind);
        const auto& q = c.quote;
        // Only the table alias in the ON condition is quoted, as q("o"); the select lines keep o.
        // bare.
        EXPECT_EQ(Generate(Orders(), 0), Lines({"SELECT ", "    o." + q("Id") + ",", "    o." + q("CustomerId") + ",",
                                                "    t1." + q("Name") + " CustomerName,", "    o." + q("OrderDate"), "",
                                                "FROM " + q("Orders") + " o",
                                                " LEFT JOIN  " + q("Customer") + " t1 ON " + q("o") + "." +
                                                    q("CustomerId") + " = t1." + q("Id"),
                                                ""}));
    }
}

}  // namespace
