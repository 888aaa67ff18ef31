// CREATE TABLE texts of the structure cloner, from table descriptions made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClonerModels.h"
#include "QdClonerNames.h"
#include "QdDatabaseCloner.h"
#include "QdDbConnectionInfo.h"
#include "data/Errors.h"

namespace {

using clonermodels::AddTable;
using clonermodels::Column;
using clonermodels::ForeignPair;

// PostgreSQL scripts end their statements with a carriage return and line feed, so the expected
// texts join this in wherever a statement ends.
const std::string kCrLf = "\r\n";

// One cloner, built with info_ and "shop", serves every test; Script switches the kind on info_
// first, relying on the cloner to read the kind at each call rather than keep the one it was built
// with.
class ClonerScript : public ::testing::Test {
protected:
    std::string Script(TQdDatabaseType kind, const TQdTableInfo& table, bool constraints = true,
                       bool translate = true) {
        info_.SetDbType(kind);
        return cloner_.GenerateScript(table, constraints, translate);
    }

    TQdDbConnectionInfo info_;
    // Declared after info_, so info_ already exists when the cloner is constructed with it.
    TQdDatabaseCloner cloner_{info_, "shop"};
    // Holds every table a test builds; AddTable hands back references into it.
    TQdTableInfos tables_;
};

// The two worked examples: the float column is a double now (decimal(12,2) lost its
// values), the unbounded text column is text (varchar(50) cut it), and the foreign key
// is named after its own table, so that another table's key to Customers differs.
TEST_F(ClonerScript, WritesTheSqlServerExample) {
    // OrderId is an identity whose source type name is "int", so MS SQL writes int identity;
    // Amount has precision 0, written as float(53).
    TQdTableInfo& orders = AddTable(tables_, "Orders",
                                    {{"OrderId", ftAutoInc, 0, true, true, 0, 0, "int"},
                                     {"CustomerId", ftInteger, 0, true},
                                     {"Name", ftString, 100},
                                     {"Amount", ftFloat}},
                                    {{"CustomerId", "Customers", "Id"}});
    // On MS SQL the primary key and the named foreign key both sit inside the CREATE TABLE
    // parentheses, with no comma before PRIMARY KEY.
    EXPECT_EQ(Script(dtMsSql, orders),
              "CREATE TABLE [Orders] ([OrderId] int identity NOT NULL,[CustomerId] int NOT NULL,[Name] varchar(100),"
              "[Amount] float(53)  PRIMARY KEY ([OrderId]  ) CONSTRAINT [fk_Orders_Customers] FOREIGN KEY "
              "([CustomerId])  REFERENCES Customers([Id]) )");
    // The description is left as it was.
    EXPECT_EQ(orders.AllFields()[3].Precision, 0);
}

TEST_F(ClonerScript, WritesThePostgreSqlExample) {
    // name has length 0, so it counts as unbounded and becomes text; ftInteger becomes bigint on
    // PostgreSQL.
    TQdTableInfo& orders = AddTable(
        tables_, "orders", {{"id", ftInteger, 0, true, true}, {"name", ftString, 0}, {"customer_id", ftInteger}},
        {{"customer_id", "customers", "id"}});
    // The primary key comes as a separate ALTER TABLE ONLY statement named table_column,
    // orders_id, and the foreign key as a further unnamed statement after an empty line.
    EXPECT_EQ(Script(dtPostgreSql, orders),
              "CREATE TABLE orders (id bigint NOT NULL,name text,customer_id bigint  );" + kCrLf +
                  " ALTER TABLE ONLY orders ADD CONSTRAINT orders_id PRIMARY KEY (id);" + kCrLf + kCrLf +
                  " ALTER TABLE orders ADD FOREIGN KEY (\"customer_id\")  REFERENCES customers(\"id\");");
}

TEST_F(ClonerScript, WritesEachKindsDialect) {
    // The given name FK_ORDERS_CUSTOMERS appears in none of the scripts below: every kind names
    // the key fk_orders_customers from the two table names.
    const TQdTableInfo& orders = AddTable(
        tables_, "orders", {{"id", ftInteger, 0, true, true}, {"name", ftString, 40}, {"customer_id", ftInteger}},
        {{"customer_id", "customers", "id", "FK_ORDERS_CUSTOMERS"}});
    struct Case {
        TQdDatabaseType kind;
        std::string script;
    };
    // Each kind quotes with its own marks; Oracle, MySQL and Firebird name the primary key
    // table_PK, while SQLite writes both keys unnamed.
    const std::vector<Case> cases = {
        {dtMsSql, "CREATE TABLE [orders] ([id] int NOT NULL,[name] varchar(40),[customer_id] int  PRIMARY KEY ([id]  ) "
                  "CONSTRAINT [fk_orders_customers] FOREIGN KEY ([customer_id])  REFERENCES customers([id]) )"},
        {dtOracle,
         "CREATE TABLE \"orders\" (\"id\" numeric NOT NULL,\"name\" varchar2(40 char),\"customer_id\" numeric , "
         "CONSTRAINT \"orders_PK\"  PRIMARY KEY (\"id\"  ), CONSTRAINT \"fk_orders_customers\" FOREIGN KEY "
         "(\"customer_id\")  REFERENCES \"customers\"(\"id\") )"},
        {dtMySql,
         "CREATE TABLE `orders` (`id` int NOT NULL,`name` varchar(40),`customer_id` int , CONSTRAINT orders_PK  "
         "PRIMARY KEY (`id`  ), CONSTRAINT `fk_orders_customers` FOREIGN KEY (customer_id)  REFERENCES "
         "customers(`id`) );"},
        {dtSQLite,
         "CREATE TABLE \"orders\" ([id] integer NOT NULL,[name] varchar(40),[customer_id] integer , PRIMARY KEY "
         "([id]  ), FOREIGN KEY([customer_id]) REFERENCES customers(id))"},
        // Firebird folds bare names to capitals: lower-case ones are quoted throughout.
        {dtFirebirdd,
         "CREATE TABLE \"orders\" (\"id\" int NOT NULL,\"name\" varchar(40),\"customer_id\" int , CONSTRAINT "
         "\"orders_PK\"  PRIMARY KEY (\"id\"  ), CONSTRAINT \"fk_orders_customers\" FOREIGN KEY (\"customer_id\")  "
         "REFERENCES \"customers\"(\"id\") )"},
    };
    // Streaming the kind labels which case failed.
    for (const Case& c : cases) EXPECT_EQ(Script(c.kind, orders), c.script) << c.kind;
}

// A key that is only assumed (every column of a web-service table) is no key at all.
TEST_F(ClonerScript, ClosesATableWithoutKeysOnEveryKind) {
    const TQdTableInfo& log = AddTable(tables_, "log", {{"line", ftString, 80}, {"at", ftDateTime}});
    // Same name and columns, but both columns are marked as keys and PrimaryKeysAssumed is set;
    // the loop expects its script to match the keyless one exactly.
    TQdTableInfo& assumed =
        AddTable(tables_, "log", {{"line", ftString, 80, false, true}, {"at", ftDateTime, 0, false, true}});
    assumed.PrimaryKeysAssumed = true;
    struct Case {
        TQdDatabaseType kind;
        std::string ending;
    };
    // Each ending is the type of the last column, at (ftDateTime), plus the kind's close;
    // PostgreSQL ends with ");" and CR LF because no ALTER statement follows.
    const std::vector<Case> cases = {{dtMsSql, "datetime2(6) )"},  {dtOracle, "timestamp )"},
                                     {dtMySql, "datetime(6) );"},  {dtSQLite, "datetime )"},
                                     {dtFirebirdd, "timestamp )"}, {dtPostgreSql, "timestamp  );" + kCrLf}};
    for (const Case& c : cases) {
        const std::string script = Script(c.kind, log);
        EXPECT_TRUE(script.ends_with(c.ending)) << script;
        // With no key there is no PRIMARY KEY clause, no named constraint and no ALTER statement
        // on any kind.
        EXPECT_EQ(script.find("PRIMARY KEY"), std::string::npos) << script;
        EXPECT_EQ(script.find("CONSTRAINT"), std::string::npos) << script;
        EXPECT_EQ(script.find("ALTER"), std::string::npos) << script;
        EXPECT_EQ(Script(c.kind, assumed), script);
    }
}

// Nothing is created for a table none of whose columns could be described, and the
// refusal says which were left out and why.
TEST_F(ClonerScript, RefusesATableWithoutColumns) {
    TQdTableInfo& empty = AddTable(tables_, "Empty", {});
    // One dropped column with its reason; the bracket in "b]r" shows the message repeats the name
    // as given, in double quotes, on every kind.
    empty.DroppedColumns.push_back({"b]r", "no such column"});
    for (const TQdDatabaseType kind : {dtMsSql, dtOracle, dtMySql, dtSQLite, dtFirebirdd, dtPostgreSql}) {
        // ADD_FAILURE is reached only if Script returns; an EDatabaseError is caught and its text
        // checked for the table, the dropped column and the reason.
        try {
            Script(kind, empty);
            ADD_FAILURE() << "a table without columns was scripted for kind " << kind;
        } catch (const EDatabaseError& refusal) {
            const std::string message = refusal.what();
            EXPECT_NE(message.find("\"Empty\" cannot be created"), std::string::npos) << message;
            EXPECT_NE(message.find("Column \"b]r\" of table \"Empty\" was left out"), std::string::npos) << message;
            EXPECT_NE(message.find("no such column"), std::string::npos) << message;
        }
    }
}

// Both columns are keys: PostgreSQL lists them in one PRIMARY KEY clause, naming the constraint
// from the table and the first key column only, order_lines_order_id; ftSmallint also becomes
// bigint.
TEST_F(ClonerScript, NamesEveryColumnOfAPostgreSqlCompositeKeyInOneStatement) {
    const TQdTableInfo& lines = AddTable(
        tables_, "order_lines", {{"order_id", ftInteger, 0, true, true}, {"line_no", ftSmallint, 0, true, true}});
    EXPECT_EQ(Script(dtPostgreSql, lines),
              "CREATE TABLE order_lines (order_id bigint NOT NULL,line_no bigint NOT NULL  );" + kCrLf +
                  " ALTER TABLE ONLY order_lines ADD CONSTRAINT order_lines_order_id PRIMARY KEY (order_id,line_no);" +
                  kCrLf);
}

TEST_F(ClonerScript, WritesNoForeignKeyUnlessAsked) {
    const TQdTableInfo& orders =
        AddTable(tables_, "orders", {{"id", ftInteger, 0, true, true}, {"customer_id", ftInteger}},
                 {{"customer_id", "customers", "id"}});
    // The third argument false turns constraints off, and no kind then writes a FOREIGN KEY.
    for (TQdDatabaseType kind : {dtMsSql, dtOracle, dtMySql, dtSQLite, dtFirebirdd, dtPostgreSql})
        EXPECT_EQ(Script(kind, orders, false).find("FOREIGN KEY"), std::string::npos) << kind;
}

// The copy reaches tables and columns through QuoteIdentifier afterwards, so a name the
// destination would read differently bare is quoted in every place it appears.
TEST_F(ClonerScript, QuotesEveryNameThatCannotStandBare) {
    // "Unit Price", "Order Headers" and "Head Id" hold spaces; "user" holds none yet is quoted on
    // both kinds below.
    const TQdTableInfo& details =
        AddTable(tables_, "Order Details", {{"Unit Price", ftInteger, 0, true, true}, {"user", ftString, 10}},
                 {{"user", "Order Headers", "Head Id"}});
    // The primary key name joins table and column with an underscore and is quoted as a whole,
    // "Order Details_Unit Price".
    EXPECT_EQ(Script(dtPostgreSql, details),
              "CREATE TABLE \"Order Details\" (\"Unit Price\" bigint NOT NULL,\"user\" character varying(10)  );" +
                  kCrLf +
                  " ALTER TABLE ONLY \"Order Details\" ADD CONSTRAINT \"Order Details_Unit Price\" PRIMARY KEY " +
                  "(\"Unit Price\");" + kCrLf + kCrLf + " ALTER TABLE \"Order Details\" ADD FOREIGN KEY (\"user\")  " +
                  "REFERENCES \"Order Headers\"(\"Head Id\");");
    // Unlike customer_id in WritesEachKindsDialect, the foreign key column `user` is quoted here
    // on MySQL, so its key column list is quoted only where the name needs it.
    EXPECT_EQ(Script(dtMySql, details),
              "CREATE TABLE `Order Details` (`Unit Price` int NOT NULL,`user` varchar(10) , CONSTRAINT `Order "
              "Details_PK`  PRIMARY KEY (`Unit Price`  ), CONSTRAINT `fk_Order Details_Order Headers` FOREIGN KEY "
              "(`user`)  REFERENCES `Order Headers`(`Head Id`) );");
}

TEST_F(ClonerScript, QuotesMixedCaseNamesWhereBareNamesChangeCase) {
    const TQdTableInfo& customers =
        AddTable(tables_, "Customers", {{"CustomerId", ftInteger, 0, true, true}, {"RegionId", ftInteger}},
                 {{"RegionId", "Regions", "RegionId"}});
    // Mixed-case names are quoted on PostgreSQL, the referenced table and column included, since
    // bare names there are read in lower case.
    EXPECT_EQ(Script(dtPostgreSql, customers),
              "CREATE TABLE \"Customers\" (\"CustomerId\" bigint NOT NULL,\"RegionId\" bigint  );" + kCrLf +
                  " ALTER TABLE ONLY \"Customers\" ADD CONSTRAINT \"Customers_CustomerId\" PRIMARY KEY " +
                  "(\"CustomerId\");" + kCrLf + kCrLf + " ALTER TABLE \"Customers\" ADD FOREIGN KEY (\"RegionId\")  " +
                  "REFERENCES \"Regions\"(\"RegionId\");");

    // Names in capitals stand bare on Firebird, as they are read back.
    const TQdTableInfo& upper =
        AddTable(tables_, "ORDERS", {{"ID", ftInteger, 0, true, true}, {"CUSTOMER_ID", ftInteger}},
                 {{"CUSTOMER_ID", "CUSTOMERS", "ID"}});
    // The table name in CREATE TABLE is quoted while the columns and ORDERS_PK stand bare; the key
    // name starts with lower-case fk_ and is quoted, and the foreign key's column lists are quoted
    // too.
    EXPECT_EQ(Script(dtFirebirdd, upper),
              "CREATE TABLE \"ORDERS\" (ID int NOT NULL,CUSTOMER_ID int , CONSTRAINT ORDERS_PK  PRIMARY KEY (ID  ), "
              "CONSTRAINT \"fk_ORDERS_CUSTOMERS\" FOREIGN KEY (\"CUSTOMER_ID\")  REFERENCES CUSTOMERS(\"ID\") )");
}

TEST_F(ClonerScript, WritesOneConstraintPerForeignKey) {
    // Pairs sharing a constraint name form one key, so order_id and line make one composite key to
    // orders, while buyer and seller, under different names, make two keys to people.
    const TQdTableInfo& items = AddTable(
        tables_, "items", {{"order_id", ftInteger}, {"line", ftInteger}, {"buyer", ftInteger}, {"seller", ftInteger}},
        {{"order_id", "orders", "id", "items_order_fkey"},
         {"line", "orders", "line", "items_order_fkey"},
         {"buyer", "people", "id", "items_buyer_fkey"},
         {"seller", "people", "id", "items_seller_fkey"}});
    const std::string mySql = Script(dtMySql, items);
    // The composite key keeps its column order: (order_id,line) references (`id`,`line`).
    EXPECT_NE(mySql.find(" CONSTRAINT `fk_items_orders` FOREIGN KEY (order_id,line)  REFERENCES orders(`id`,`line`) "),
              std::string::npos)
        << mySql;
    EXPECT_NE(mySql.find("`fk_items_people` FOREIGN KEY (buyer) "), std::string::npos) << mySql;
    // The second key to the same table gets the suffix _2, keeping the two names apart.
    EXPECT_NE(mySql.find("`fk_items_people_2` FOREIGN KEY (seller) "), std::string::npos) << mySql;

    // PostgreSQL adds the composite key in a single ALTER statement naming both columns.
    const std::string postgreSql = Script(dtPostgreSql, items);
    EXPECT_NE(postgreSql.find(" ALTER TABLE items ADD FOREIGN KEY (\"order_id\",\"line\")  REFERENCES "
                              "orders(\"id\",\"line\");"),
              std::string::npos)
        << postgreSql;
    EXPECT_NE(postgreSql.find("FOREIGN KEY (\"seller\")"), std::string::npos) << postgreSql;

    // SQLite writes it as one FOREIGN KEY clause inside the CREATE TABLE.
    EXPECT_NE(Script(dtSQLite, items).find(", FOREIGN KEY([order_id],[line]) REFERENCES orders(id,line)"),
              std::string::npos);
}

TEST_F(ClonerScript, NamesForeignKeysAfterTheirOwnTable) {
    // Two tables that reference the same parent.
    const TQdTableInfo& invoices =
        AddTable(tables_, "invoices", {{"customer_id", ftInteger}}, {{"customer_id", "customers", "id"}});
    const TQdTableInfo& orders =
        AddTable(tables_, "orders", {{"customer_id", ftInteger}}, {{"customer_id", "customers", "id"}});
    // Each name starts with the owning table, so the two keys to customers come out different.
    EXPECT_NE(Script(dtOracle, invoices).find("CONSTRAINT \"fk_invoices_customers\" "), std::string::npos);
    EXPECT_NE(Script(dtOracle, orders).find("CONSTRAINT \"fk_orders_customers\" "), std::string::npos);

    // Pairs without a constraint name (SQLite gives none) cannot be told apart: each is a key.
    const TQdTableInfo& moves = AddTable(tables_, "moves", {{"src", ftInteger}, {"dst", ftInteger}},
                                         {{"src", "places", "id"}, {"dst", "places", "id"}});
    // Without constraint names each pair is its own key, numbered as above: fk_moves_places, then
    // fk_moves_places_2.
    const std::string script = Script(dtMsSql, moves);
    EXPECT_NE(script.find("[fk_moves_places] FOREIGN KEY ([src])"), std::string::npos) << script;
    EXPECT_NE(script.find("[fk_moves_places_2] FOREIGN KEY ([dst])"), std::string::npos) << script;
}

// Tables that reference each other: the key to a table created later in the run leaves
// the CREATE TABLE and comes back as a statement of its own, named as it would have been.
TEST_F(ClonerScript, LeavesKeysToTablesCreatedLaterForAStatementOfTheirOwn) {
    // people has a key to teams and a key to itself; the self key stays in CREATE TABLE since
    // people is not created later.
    const TQdTableInfo& people = AddTable(tables_, "people", {{"id", ftInteger, 0, true, true}, {"team_id", ftInteger}},
                                          {{"team_id", "teams", "id"}, {"id", "people", "id"}});
    // The predicate answers, by table name, whether that table is created later in the run; here
    // only teams is.
    const TQdCreatedLater teamsLater = [](const std::string& name) { return name == "teams"; };
    const struct {
        TQdDatabaseType kind;
        const char* laterKey;
    } cases[] = {
        {dtMsSql, "ALTER TABLE [people] ADD CONSTRAINT [fk_people_teams] FOREIGN KEY ([team_id])  REFERENCES "
                  "teams([id])"},
        {dtMySql, "ALTER TABLE `people` ADD CONSTRAINT `fk_people_teams` FOREIGN KEY (team_id)  REFERENCES "
                  "teams(`id`);"},
        {dtFirebirdd, "ALTER TABLE \"people\" ADD CONSTRAINT \"fk_people_teams\" FOREIGN KEY (\"team_id\")  "
                      "REFERENCES \"teams\"(\"id\")"},
        {dtPostgreSql, " ALTER TABLE people ADD FOREIGN KEY (\"team_id\")  REFERENCES teams(\"id\");"},
    };
    for (const auto& c : cases) {
        info_.SetDbType(c.kind);
        const std::string script = cloner_.GenerateScript(people, true, true, teamsLater);
        // No mention of teams is left in the CREATE TABLE text.
        EXPECT_EQ(script.find("teams"), std::string::npos) << script;
        EXPECT_NE(script.find("REFERENCES"), std::string::npos) << script;  // its key to itself stays
        // LaterForeignKeys returns each held-back key as its own statement, with the name it would
        // have had inline; the PostgreSQL form starts with a space and is unnamed, as in its
        // ordinary scripts.
        EXPECT_EQ(cloner_.LaterForeignKeys(people, teamsLater), std::vector<std::string>{c.laterKey});
        // With nothing created later the script is the one every single table gets.
        EXPECT_EQ(cloner_.GenerateScript(people, true, true, [](const std::string&) { return false; }),
                  Script(c.kind, people));
    }
    // SQLite accepts a key to a table that does not exist yet, so nothing is left out.
    info_.SetDbType(dtSQLite);
    // On SQLite the predicate changes nothing: the script equals the ordinary one and no later
    // statements come back.
    EXPECT_EQ(cloner_.GenerateScript(people, true, true, teamsLater), Script(dtSQLite, people));
    EXPECT_TRUE(cloner_.LaterForeignKeys(people, teamsLater).empty());
}

// "fk_PURCHASE_ORDER_LINE_ITEMS_" is 29 characters, so the two 38-character names first differ at
// the 30th.
TEST(FitConstraintName, CutsLongNamesToTheKindsLimitAndKeepsThemApart) {
    const std::string suppliers = "fk_PURCHASE_ORDER_LINE_ITEMS_SUPPLIERS";
    const std::string customers = "fk_PURCHASE_ORDER_LINE_ITEMS_CUSTOMERS";
    // Firebird keeps 31 characters, the first 22 of the name and 9 more; the two names share their
    // first 29 characters yet must come out different, so those 9 depend on more than the kept
    // start.
    const std::string fitted = FitConstraintName(dtFirebirdd, suppliers);
    EXPECT_EQ(fitted.size(), 31u);
    EXPECT_EQ(fitted.substr(0, 22), suppliers.substr(0, 22));
    EXPECT_NE(fitted, FitConstraintName(dtFirebirdd, customers));
    // A name within the limit stays as it is, PostgreSQL keeps all 38 characters here, and Oracle
    // allows at most 30.
    EXPECT_EQ(FitConstraintName(dtFirebirdd, "fk_a_b"), "fk_a_b");
    EXPECT_EQ(FitConstraintName(dtPostgreSql, suppliers), suppliers);
    EXPECT_LE(FitConstraintName(dtOracle, suppliers).size(), 30u);

    // A cut never splits a character of two bytes.
    const std::string accented = "fk_" + std::string(18, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    // accented is 21 one-byte characters then six two-byte ones, 33 bytes; keeping 22 bytes would
    // split the first two-byte character, so the cut keeps 21 before its 9-character tail.
    const std::string cut = FitConstraintName(dtFirebirdd, accented);
    EXPECT_EQ(cut.substr(0, cut.size() - 9), "fk_" + std::string(18, 'a'));
}

// A name is bare when the destination reads it back unchanged, otherwise quoted in the kind's own
// marks.
TEST(NameInSql, WritesBareOnlyWhatTheDestinationReadsBackUnchanged) {
    struct Case {
        TQdDatabaseType kind;
        std::string name;
        std::string written;
    };
    // PostgreSQL quotes capitals, the keyword order, a leading digit and a double quote, which it
    // doubles; Firebird leaves capitals bare; MS SQL and MySQL keep mixed case bare but quote a
    // space or key; SQLite brackets a name holding non-ASCII bytes.
    const std::vector<Case> cases = {
        {dtPostgreSql, "orders", "orders"},
        {dtPostgreSql, "Orders", "\"Orders\""},
        {dtPostgreSql, "order", "\"order\""},
        {dtPostgreSql, "2nd", "\"2nd\""},
        {dtPostgreSql, "a\"b", "\"a\"\"b\""},
        {dtFirebirdd, "ORDERS", "ORDERS"},
        {dtFirebirdd, "orders", "\"orders\""},
        {dtOracle, "Orders", "\"Orders\""},
        {dtMsSql, "Orders", "Orders"},
        {dtMsSql, "Order Details", "[Order Details]"},
        {dtMySql, "Orders", "Orders"},
        {dtMySql, "key", "`key`"},
        {dtSQLite, "caf\xC3\xA9", "[caf\xC3\xA9]"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameInSql(c.kind, c.name), c.written) << c.kind << " " << c.name;
}

// With translate false the source type names are written as given, sized from the description:
// length 10 as (10 char), precision and scale as (12,3), and clob with no size.
TEST_F(ClonerScript, KeepsTheSourceTypesWhenNotTranslating) {
    const TQdTableInfo& t = AddTable(tables_, "t",
                                     {{"code", ftString, 10, true, false, 0, 0, "varchar2"},
                                      {"price", ftFMTBcd, 0, false, false, 12, 3, "number"},
                                      {"notes", ftMemo, 0, false, false, 0, 0, "clob"}});
    EXPECT_EQ(Script(dtOracle, t, true, false),
              "CREATE TABLE \"t\" (\"code\" varchar2(10 char) NOT NULL,\"price\" number(12,3),\"notes\" clob )");
}

// WrapIdentifier, used for the table name, doubles a closing bracket inside MS SQL brackets; the
// web service kind gets an empty string.
TEST_F(ClonerScript, WrapsTheTableNameByItsOwnRule) {
    struct Case {
        TQdDatabaseType kind;
        std::string wrapped;
    };
    const std::vector<Case> cases = {{dtMsSql, "[a]]b]"},   {dtOracle, "\"a]b\""},    {dtMySql, "`a]b`"},
                                     {dtSQLite, "\"a]b\""}, {dtFirebirdd, "\"a]b\""}, {dtPostgreSql, "\"a]b\""},
                                     {dtWebService, ""}};
    for (const Case& c : cases) {
        info_.SetDbType(c.kind);
        EXPECT_EQ(cloner_.WrapIdentifier("a]b"), c.wrapped) << c.kind;
    }
    info_.SetDbType(dtPostgreSql);
    // A plain lower-case name stays bare on PostgreSQL, so wrapping there depends on the name.
    EXPECT_EQ(cloner_.WrapIdentifier("plain_name"), "plain_name");
}

TEST_F(ClonerScript, RefusesToCreateTablesOnAWebService) {
    const TQdTableInfo& t = AddTable(tables_, "t", {{"id", ftInteger}});
    info_.SetDbType(dtWebService);
    // Writing the script works on the web service kind; only CloneTable refuses, with
    // EDatabaseError.
    EXPECT_NO_THROW(cloner_.GenerateScript(t, true, true));
    EXPECT_THROW(cloner_.CloneTable(t, true, true), EDatabaseError);
}

}  // namespace
