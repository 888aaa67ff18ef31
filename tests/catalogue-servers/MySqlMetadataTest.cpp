// The MySQL catalogue reader on a real MariaDB server, over both access engines, on two
// databases that both hold a table orders with a key orders_ref (a join by name alone
// mixes them), composite keys whose columns pair up in another order than the tables',
// mixed-case, reserved-word and quote-holding names, a LONGTEXT, a view, a trigger and
// same-named procedures in databases whose names differ only in case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "QdCatalog.h"
#include "QdMySqlMetadata.h"
#include "ServerDescriptions.h"

namespace {

using testsupport::EngineCase;

// Copies the list into a vector in its current order, so gtest can compare and print it. An empty
// list gives an empty vector.
std::vector<std::string> Items(const TStringList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

// Takes the reader's list and sorts it before copying, so the checks do not depend on the order
// the server returns rows in. The expected lists are written in the list's case-ignoring order,
// for example "Order Lines", then "orders", then "Pair".
std::vector<std::string> Sorted(std::unique_ptr<TStringList> list) {
    list->SetSorted(true);
    return Items(*list);
}

// Upper-cases byte by byte; the cast to unsigned char keeps std::toupper defined for bytes above
// 127. This makes a database name that differs from shop_ only in case, for example "ab_1" becomes
// "AB_1".
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// "constraint: schema.table.column -> schema.table.column" per record.
std::vector<std::string> Pairs(const TQdForeignKeys& keys) {
    // Keeps the reader's order, so a comparison also checks that the columns of one constraint
    // come in key position.
    std::vector<std::string> pairs;
    for (const TQdForeignKey& key : keys)
        pairs.push_back(key.ConstraintName + ": " + key.Schema + "." + key.TableName + "." + key.ColumnName + " -> " +
                        key.ForeignSchema + "." + key.ForeignTableName + "." + key.ForeignColumnName);
    return pairs;
}

// A table whose name holds a quote and a backslash; the server keeps both as they are.
const char kOddTable[] = "it's \\ odd";

// Runs each test once per engine in kEngineCases, SqlDb and Zeos. Both databases are built once
// for the whole suite and shared by every test and both engines. Only the description and the
// reader are new for each test.
class MySqlReader : public ::testing::TestWithParam<EngineCase> {
protected:
    // Runs once before any test of the suite. RunOnServer uses the SQLdb engine whatever the test
    // parameter is. Statement order matters: a referenced table must exist before the key that
    // points at it, and the upper-case database must exist before its procedure is created in it.
    static void SetUpTestSuite() {
        // The tests compare against the names returned here, never against the prefixes passed in.
        shop_ = testsupport::NewMariaDbDatabase("my_shop");
        other_ = testsupport::NewMariaDbDatabase("my_other");
        const testsupport::ServerSettings& server = testsupport::MariaDb();
        testsupport::RunOnServer(
            dtMySql, server, shop_,
            {
                "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, note LONGTEXT, "
                "amount DECIMAL(10,2))",
                "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, "
                "CONSTRAINT orders_ref FOREIGN KEY (customer_id) REFERENCES customers (id))",
                // Key columns in another order than the tables' columns.
                "CREATE TABLE `Pair` (x INT, y INT, PRIMARY KEY (y, x))",
                "CREATE TABLE `Order Lines` (`Line` INT, px INT, py INT, `select` INT, PRIMARY KEY (`select`, `Line`), "
                "CONSTRAINT lines_pair FOREIGN KEY (py, px) REFERENCES `Pair` (y, x))",
                "CREATE TABLE `tick``table` (id INT PRIMARY KEY)",
                "CREATE TABLE `it's \\ odd` (`we'ird` INT)",
                "CREATE VIEW customer_names AS SELECT name FROM customers",
                "CREATE TRIGGER customers_touch BEFORE UPDATE ON customers FOR EACH ROW SET NEW.name = NEW.name",
                "CREATE PROCEDURE `CalcTotal`(IN a INT, OUT b VARCHAR(10), IN c LONGTEXT) BEGIN SELECT a; END",
                "CREATE FUNCTION calc_fn(a INT) RETURNS INT RETURN a + 1",
                // Same-named database in capitals, with a same-named procedure.
                "CREATE DATABASE `" + Upper(shop_) + "`",
                "CREATE PROCEDURE `" + Upper(shop_) + "`.`CalcTotal`(IN z INT) BEGIN SELECT 2; END",
            });
        // other_ gets its own orders table and a key with the same name, orders_ref, pointing at
        // its own regions table. A reader that matches key rows by constraint name alone would mix
        // these rows with shop_'s.
        testsupport::RunOnServer(dtMySql, server, other_,
                                 {
                                     "CREATE TABLE regions (code VARCHAR(5) PRIMARY KEY)",
                                     "CREATE TABLE orders (order_no INT PRIMARY KEY, region VARCHAR(5), "
                                     "CONSTRAINT orders_ref FOREIGN KEY (region) REFERENCES regions (code))",
                                 });
    }

    // Each test gets its own description and reader, so the sql_mode change made by the backslash
    // test goes through that test's own description.
    void SetUp() override {
        info_ = Describe(testsupport::MariaDb());
        reader_ = std::make_unique<TQdMySqlMetadata>(*info_);
    }

    // Describes shop_ on the given server through the engine under test, not connected. The schema
    // is set to shop_ as well, so the description's database and schema name the same database.
    std::unique_ptr<TQdDbConnectionInfo> Describe(const testsupport::ServerSettings& server) const {
        auto info = testsupport::DescribeServer(dtMySql, server, shop_, GetParam().engine);
        info->SetSchema(shop_);
        return info;
    }

    static std::string shop_;
    static std::string other_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
    // Declared after info_, so it is destroyed before the description it was made from.
    std::unique_ptr<TQdMySqlMetadata> reader_;
};

// Empty until SetUpTestSuite fills them in.
std::string MySqlReader::shop_;
std::string MySqlReader::other_;

// The description points at port 1, yet the schema list is still the description's database. An
// empty database gives a list with one empty entry, not an empty list.
TEST_P(MySqlReader, SchemasAreTheDescriptionsDatabaseAskedOfNoServer) {
    testsupport::ServerSettings nowhere = testsupport::MariaDb();
    nowhere.port = 1;
    const auto info = Describe(nowhere);
    EXPECT_EQ(Items(*TQdMySqlMetadata(*info).GetSchemas()), (std::vector<std::string>{shop_}));
    info->SetDatabase("");
    EXPECT_EQ(Items(*TQdMySqlMetadata(*info).GetSchemas()), (std::vector<std::string>{""}));
}

// The view customer_names is left out. Each database lists only its own tables, although both have
// an orders table.
TEST_P(MySqlReader, TablesLeaveOutViews) {
    EXPECT_EQ(Sorted(reader_->GetTablenames(shop_)),
              (std::vector<std::string>{"customers", kOddTable, "Order Lines", "orders", "Pair", "tick`table"}));
    EXPECT_EQ(Sorted(reader_->GetTablenames(other_)), (std::vector<std::string>{"orders", "regions"}));
}

// Key order, not column order: "Order Lines" declares Line before select, but its key is (select,
// Line). An empty schema falls back to shop_, and a backtick inside a table name is found as
// written.
TEST_P(MySqlReader, PrimaryKeysAreThoseOfTheNamedDatabaseInKeyOrder) {
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys(shop_, "orders")), (std::vector<std::string>{"id"}));
    // The connection's current database is shop_.
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys(other_, "orders")), (std::vector<std::string>{"order_no"}));
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys(shop_, "Order Lines")), (std::vector<std::string>{"select", "Line"}));
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys(shop_, "tick`table")), (std::vector<std::string>{"id"}));
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys("", "orders")), (std::vector<std::string>{"id"}));
}

// px and py pair with x and y by position within the key: (py, px) against (y, x) gives py->y,
// then px->x. The tables declare x and px first, so pairing by column order would give different
// pairs.
TEST_P(MySqlReader, ForeignKeysPairColumnsByPositionWithinTheirDatabase) {
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys(shop_, "orders")),
              (std::vector<std::string>{"orders_ref: " + shop_ + ".orders.customer_id -> " + shop_ + ".customers.id"}));
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys(other_, "orders")),
              (std::vector<std::string>{"orders_ref: " + other_ + ".orders.region -> " + other_ + ".regions.code"}));
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys(shop_, "Order Lines")),
              (std::vector<std::string>{"lines_pair: " + shop_ + ".Order Lines.py -> " + shop_ + ".Pair.y",
                                        "lines_pair: " + shop_ + ".Order Lines.px -> " + shop_ + ".Pair.x"}));
}

// Compares by position, so the reader must return columns in table order. For example, int has
// precision 10 and no length, and varchar(40) has length 40 and no precision.
TEST_P(MySqlReader, ColumnsCarrySizesAndALongTextIsUnbounded) {
    const auto columns = reader_->GetColumns(shop_, "customers");
    ASSERT_EQ(columns->Count(), 4);
    struct Expected {
        const char* name;
        const char* type;
        int32_t length, precision, scale;
        bool allowNull;
    };
    const Expected expected[] = {
        {"id", "int", 0, 10, 0, false},
        {"name", "varchar", 40, 0, 0, false},
        {"note", "longtext", kQdUnboundedLength, 0, 0, true},  // 4294967295 in the catalogue
        {"amount", "decimal", 0, 10, 2, true},
    };
    // The ASSERT above makes the count 4, so expected[i] stays in range.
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

// A name holding a quote, a backslash and SQL words must be matched as one literal name. The odd
// table is found, and the other text finds no table. This must hold both with the default
// backslash escaping and after it is turned off.
TEST_P(MySqlReader, NamesWithQuotesAndBackslashesStayOneLiteralInEitherBackslashMode) {
    EXPECT_EQ(reader_->GetColumns(shop_, kOddTable)->Count(), 1);
    EXPECT_TRUE(reader_->GetColumns(shop_, "x\\' OR 1=1 OR '")->IsEmpty());
    // Where a backslash is an ordinary character, doubling it would change the name.
    ExecuteSql("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')", *info_);
    const auto columns = reader_->GetColumns(shop_, kOddTable);
    ASSERT_EQ(columns->Count(), 1);
    EXPECT_EQ((*columns)[0].ColumnName, "we'ird");
    EXPECT_TRUE(reader_->GetColumns(shop_, "x\\' OR 1=1 OR '")->IsEmpty());
}

// Each key column is its own record: two for PRIMARY and two for the index behind lines_pair. The
// list is sorted here because the test does not check the reader's order.
TEST_P(MySqlReader, IndexesListEveryKeyColumn) {
    const auto indexes = reader_->GetIndexes(shop_, "Order Lines");
    std::vector<std::string> columns;
    for (const TQdIndex& index : *indexes) {
        columns.push_back(index.IndexName + "(" + index.ColumnName + ")");
        EXPECT_EQ(index.Descend, "");
    }
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns,
              (std::vector<std::string>{"PRIMARY(Line)", "PRIMARY(select)", "lines_pair(px)", "lines_pair(py)"}));
}

TEST_P(MySqlReader, TriggersGiveDefinerEventAndStatement) {
    const auto triggers = reader_->GetTriggers(shop_, "customers");
    ASSERT_EQ(triggers->Count(), 1);
    const TQdTrigger& trigger = (*triggers)[0];
    // rfind with position 0 matches only at the start, so this is a prefix test on "user@". Only
    // the part before the host is fixed.
    EXPECT_EQ(trigger.Owner.rfind(testsupport::MariaDb().user + "@", 0), 0u) << trigger.Owner;
    EXPECT_EQ(trigger.Name, "customers_touch");
    EXPECT_EQ(trigger.Event, "UPDATE");
    EXPECT_EQ(trigger.Body, "SET NEW.name = NEW.name");
    EXPECT_EQ(trigger.Status, "");
    // other_ has no customers table, so no triggers are listed for it.
    EXPECT_TRUE(reader_->GetTriggers(other_, "customers")->IsEmpty());
}

// Only CalcTotal is listed; the function calc_fn is not. Lookups by bare name use the
// description's schema, shop_. The upper-case database's CalcTotal has one parameter, z, and body
// "SELECT 2". So three parameters and body "SELECT a;" show the lookup stayed in shop_.
TEST_P(MySqlReader, ProceduresAreFoundByNamesInTheirOwnCase) {
    EXPECT_EQ(Items(*reader_->GetProcedureNames(shop_)), (std::vector<std::string>{"CalcTotal"}));

    const auto params = reader_->GetProcedureParams("CalcTotal");
    ASSERT_EQ(params->Count(), 3);
    EXPECT_EQ((*params)[0].ParamName, "a");
    EXPECT_EQ((*params)[0].ParamType, "IN");
    EXPECT_EQ((*params)[0].DataType, "int");
    EXPECT_EQ((*params)[1].ParamType, "OUT");
    // The OUT parameter was declared VARCHAR(10).
    EXPECT_EQ((*params)[1].MaxLength, 10);
    EXPECT_EQ((*params)[2].ParamName, "c");

    // The database in capitals holds a procedure of the same name.
    EXPECT_EQ(reader_->GetProcedureText("CalcTotal"), "BEGIN SELECT a; END");
    EXPECT_EQ(reader_->GetProcedureText("missing"), "");
}

// failure starts as "not asked", so the empty result shows the function cleared it on success.
// After the call the description is still unconnected and still names shop_. This shows the names
// were read over a separate connection that left the description as it was.
TEST_P(MySqlReader, CatalogNamesComeOverAConnectionOfTheirOwn) {
    std::string failure = "not asked";
    const std::vector<std::string> names = Items(*GetCatalogNames(*info_, &failure));
    EXPECT_EQ(failure, "");
    for (const std::string& database : {shop_, other_, std::string("information_schema")})
        EXPECT_NE(std::find(names.begin(), names.end(), database), names.end()) << database;
    EXPECT_FALSE(info_->Connected());
    EXPECT_EQ(info_->Database(), shop_);
}

// A wrong password gives an empty list plus a non-empty failure text, from both the reader and the
// free function. This lets a caller tell a refused login from a server that has no databases.
TEST_P(MySqlReader, CatalogNamesThatCannotBeReadAreAFailureNotAnEmptyServer) {
    testsupport::ServerSettings refused = testsupport::MariaDb();
    refused.password += "-wrong";
    const auto info = Describe(refused);
    TQdMySqlMetadata reader(*info);

    EXPECT_TRUE(reader.GetCatalogNames()->IsEmpty());
    EXPECT_NE(reader.CatalogFailure(), "");
    EXPECT_FALSE(info->Connected());

    std::string failure;
    EXPECT_TRUE(GetCatalogNames(*info, &failure)->IsEmpty());
    EXPECT_NE(failure, "");
}

// Names each instance by its EngineCase name, for example .../SqlDb or .../Zeos.
INSTANTIATE_TEST_SUITE_P(Engines, MySqlReader, ::testing::ValuesIn(testsupport::kEngineCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
