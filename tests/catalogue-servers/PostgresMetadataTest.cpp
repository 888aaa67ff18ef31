// The PostgreSQL catalogue reader on a real server, over both access engines, on a
// catalogue built to trip name-only joins: same-named tables, keys and routines in two
// schemas, composite keys whose columns pair up in another order than the tables',
// mixed-case, reserved-word and quote-holding names, a view, a trigger and routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QdCatalog.h"
#include "QdPostgresMetadata.h"
#include "ServerDescriptions.h"

namespace {

using testsupport::EngineCase;

// Copies the list into a vector in its current order, so gtest can compare and print it.
std::vector<std::string> Items(const TStringList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

// Takes the reader's list and sorts it, so checks do not depend on server row order. The expected
// lists are written in the list's case-ignoring order.
std::vector<std::string> Sorted(std::unique_ptr<TStringList> list) {
    list->SetSorted(true);
    return Items(*list);
}

// "constraint: schema.table.column -> schema.table.column" per record.
std::vector<std::string> Pairs(const TQdForeignKeys& keys) {
    // Keeps the reader's order, so comparisons also check that the columns of one key come in key
    // position and that keys come in declaration order.
    std::vector<std::string> pairs;
    for (const TQdForeignKey& key : keys)
        pairs.push_back(key.ConstraintName + ": " + key.Schema + "." + key.TableName + "." + key.ColumnName + " -> " +
                        key.ForeignSchema + "." + key.ForeignTableName + "." + key.ForeignColumnName);
    return pairs;
}

// "index(column)" per record.
std::vector<std::string> IndexColumns(const TQdIndexes& indexes) {
    // Also checks, for every record, that Descend is empty. A failure there is reported from
    // inside this helper. The reader's order is kept, because the index tests check key order.
    std::vector<std::string> columns;
    for (const TQdIndex& index : indexes) {
        columns.push_back(index.IndexName + "(" + index.ColumnName + ")");
        EXPECT_EQ(index.Descend, "");
    }
    return columns;
}

const char kOddTable[] = "it's \\ odd";

// Runs each test once per engine. One database holds the schemas public and "Sales"; the quotes
// keep the capital S. It is built once and shared by all tests and both engines.
class PostgresReader : public ::testing::TestWithParam<EngineCase> {
protected:
    // Order matters. The schema comes before its tables, and the trigger function touch before the
    // trigger. The GRANT on all tables comes last, because it covers only tables that exist when
    // it runs.
    static void SetUpTestSuite() {
        database_ = testsupport::NewPostgreSqlDatabase("pg_catalogue");
        testsupport::RunOnServer(
            dtPostgreSql, testsupport::PostgreSql(), database_,
            {
                "CREATE SCHEMA \"Sales\"",
                "CREATE TABLE public.customers (id integer PRIMARY KEY, name varchar(40) NOT NULL, note text, "
                "amount numeric(10,2))",
                "CREATE TABLE public.orders (id integer PRIMARY KEY, customer_id integer, "
                "CONSTRAINT orders_ref FOREIGN KEY (customer_id) REFERENCES public.customers (id))",
                "CREATE TABLE \"Sales\".regions (code varchar(5) PRIMARY KEY)",
                "CREATE TABLE \"Sales\".orders (order_no integer PRIMARY KEY, region varchar(5), "
                "CONSTRAINT orders_ref FOREIGN KEY (region) REFERENCES \"Sales\".regions (code))",
                // Key columns in another order than the tables' columns.
                "CREATE TABLE \"Sales\".\"Pair\" (x integer, y integer, PRIMARY KEY (y, x))",
                "CREATE TABLE \"Sales\".\"Order Lines\" (\"Line\" integer, px integer, py integer, \"select\" integer, "
                "\"Region\" varchar(5), PRIMARY KEY (\"select\", \"Line\"), "
                "CONSTRAINT lines_pair FOREIGN KEY (py, px) REFERENCES \"Sales\".\"Pair\" (y, x), "
                "CONSTRAINT a_region FOREIGN KEY (\"Region\") REFERENCES \"Sales\".regions (code))",
                "CREATE VIEW public.customer_names AS SELECT name FROM public.customers",
                "CREATE TABLE public.\"it's \\ odd\" (\"we'ird\" integer)",
                // "_" in a LIKE pattern would also match orderXitems.
                "CREATE TABLE public.order_items (a integer, b integer, c integer)",
                "CREATE INDEX items_ba ON public.order_items (b, a)",
                "CREATE TABLE public.\"orderXitems\" (a integer)",
                "CREATE INDEX xitems_a ON public.\"orderXitems\" (a)",
                "CREATE TABLE \"Sales\".order_items (c integer)",
                "CREATE INDEX sales_items_c ON \"Sales\".order_items (c)",
                "CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$",
                "CREATE TRIGGER customers_touch BEFORE UPDATE ON public.customers FOR EACH ROW "
                "EXECUTE FUNCTION public.touch()",
                "CREATE FUNCTION public.calc(a integer, b varchar) RETURNS integer LANGUAGE sql AS $$ SELECT a + 1 $$",
                "CREATE FUNCTION public.calc_total(t numeric) RETURNS numeric LANGUAGE sql AS $$ SELECT t $$",
                "CREATE FUNCTION \"Sales\".calc(z text) RETURNS text LANGUAGE sql AS $$ SELECT z $$",
                "CREATE PROCEDURE public.\"Reset\"(INOUT n integer) LANGUAGE plpgsql AS $$ BEGIN n := 0; END $$",
                // A login that may read the tables of Sales but owns none of them.
                "CREATE ROLE " + ReaderRole() + " LOGIN PASSWORD 'reader-password'",
                "GRANT USAGE ON SCHEMA \"Sales\" TO " + ReaderRole(),
                "GRANT SELECT ON ALL TABLES IN SCHEMA \"Sales\" TO " + ReaderRole(),
            });
    }

    // Roles belong to the whole server rather than to one database, so the role name is tied to
    // database_.
    static std::string ReaderRole() { return "reader_" + database_; }

    void SetUp() override {
        info_ = Describe(testsupport::PostgreSql());
        reader_ = std::make_unique<TQdPostgresMetadata>(*info_);
    }

    // Sets the description's schema to public. Calls that pass a schema use the one they are
    // given. Lookups by bare routine name, such as GetProcedureText, use the description's schema.
    std::unique_ptr<TQdDbConnectionInfo> Describe(const testsupport::ServerSettings& server) const {
        auto info = testsupport::DescribeServer(dtPostgreSql, server, database_, GetParam().engine);
        info->SetSchema("public");
        return info;
    }

    static std::string database_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
    std::unique_ptr<TQdPostgresMetadata> reader_;
};

std::string PostgresReader::database_;

// Schema names are matched exactly: "sales" in lower case finds nothing. orderXitems is listed as
// its own table next to order_items, and the view customer_names is left out.
TEST_P(PostgresReader, ListsSchemasAndTablesWithoutViews) {
    const std::vector<std::string> schemas = Sorted(reader_->GetSchemas());
    for (const char* schema : {"information_schema", "public", "Sales"})
        EXPECT_NE(std::find(schemas.begin(), schemas.end(), schema), schemas.end()) << schema;

    EXPECT_EQ(Sorted(reader_->GetTablenames("public")),
              (std::vector<std::string>{"customers", kOddTable, "orders", "orderXitems", "order_items"}));
    EXPECT_EQ(Sorted(reader_->GetTablenames("Sales")),
              (std::vector<std::string>{"Order Lines", "orders", "order_items", "Pair", "regions"}));
    EXPECT_TRUE(reader_->GetTablenames("sales")->IsEmpty());
}

// Key order select, Line, not column order. order_items has no primary key, which gives an empty
// list, not an error.
TEST_P(PostgresReader, PrimaryKeysComeInKeyOrderFromTheirOwnSchema) {
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys("public", "orders")), (std::vector<std::string>{"id"}));
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys("Sales", "orders")), (std::vector<std::string>{"order_no"}));
    EXPECT_EQ(Items(*reader_->GetPrimaryKeys("Sales", "Order Lines")), (std::vector<std::string>{"select", "Line"}));
    EXPECT_TRUE(reader_->GetPrimaryKeys("public", "order_items")->IsEmpty());
}

// Both orders_ref keys stay in their own schema. In "Order Lines", lines_pair pairs py->y and
// px->x by key position, and it comes before a_region, as declared.
TEST_P(PostgresReader, ForeignKeysPairColumnsByPositionWithinTheirSchema) {
    // Both schemas have a table orders with a key orders_ref.
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys("public", "orders")),
              (std::vector<std::string>{"orders_ref: public.orders.customer_id -> public.customers.id"}));
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys("Sales", "orders")),
              (std::vector<std::string>{"orders_ref: Sales.orders.region -> Sales.regions.code"}));
    // Keys in the order of declaration.
    EXPECT_EQ(Pairs(*reader_->GetForeignKeys("Sales", "Order Lines")),
              (std::vector<std::string>{"lines_pair: Sales.Order Lines.py -> Sales.Pair.y",
                                        "lines_pair: Sales.Order Lines.px -> Sales.Pair.x",
                                        "a_region: Sales.Order Lines.Region -> Sales.regions.code"}));
    EXPECT_TRUE(reader_->GetForeignKeys("public", "customers")->IsEmpty());
}

// ReaderRole owns none of these tables and holds only USAGE and SELECT. The reader must still
// return the same key columns and pairs as it does for the owner.
TEST_P(PostgresReader, KeysOfTablesTheLoginOnlyMayReadAreListed) {
    // information_schema shows constraints only to their table's owner.
    testsupport::ServerSettings login = testsupport::PostgreSql();
    login.user = ReaderRole();
    login.password = "reader-password";
    const auto info = Describe(login);
    TQdPostgresMetadata reader(*info);

    EXPECT_EQ(Items(*reader.GetPrimaryKeys("Sales", "Order Lines")), (std::vector<std::string>{"select", "Line"}));
    EXPECT_EQ(Pairs(*reader.GetForeignKeys("Sales", "Order Lines")),
              (std::vector<std::string>{"lines_pair: Sales.Order Lines.py -> Sales.Pair.y",
                                        "lines_pair: Sales.Order Lines.px -> Sales.Pair.x",
                                        "a_region: Sales.Order Lines.Region -> Sales.regions.code"}));
}

// text has no length, so its MaxLength is 0, unlike the unbounded marker the MySQL test expects
// for LONGTEXT. Columns are compared by position, so the reader must keep table order.
TEST_P(PostgresReader, ColumnsCarryTypeSizesAndNullability) {
    const auto columns = reader_->GetColumns("public", "customers");
    ASSERT_EQ(columns->Count(), 4);
    struct Expected {
        const char* name;
        const char* type;
        int32_t length, precision, scale;
        bool allowNull;
    };
    const Expected expected[] = {
        {"id", "integer", 0, 32, 0, false},
        {"name", "character varying", 40, 0, 0, false},
        {"note", "text", 0, 0, 0, true},
        {"amount", "numeric", 0, 10, 2, true},
    };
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

// The odd name is found both before and after standard_conforming_strings is turned off. The probe
// "x' OR ''='" must still be read as one name that matches no table.
TEST_P(PostgresReader, NamesWithQuotesAndBackslashesStayOneLiteral) {
    const auto columns = reader_->GetColumns("public", kOddTable);
    ASSERT_EQ(columns->Count(), 1);
    EXPECT_EQ((*columns)[0].ColumnName, "we'ird");
    // With standard_conforming_strings off a backslash escapes in a plain literal.
    ExecuteSql("SET standard_conforming_strings = off", *info_);
    EXPECT_EQ(reader_->GetColumns("public", kOddTable)->Count(), 1);
    EXPECT_TRUE(reader_->GetColumns("public", "x' OR ''='")->IsEmpty());
}

// Only items_ba belongs to public.order_items. Neither xitems_a on orderXitems nor sales_items_c
// on Sales.order_items may appear. Columns come in index key order, b then a. The primary key
// index has the server's default name, Order Lines_pkey.
TEST_P(PostgresReader, IndexesAreThoseOfTheNamedTableInKeyOrder) {
    EXPECT_EQ(IndexColumns(*reader_->GetIndexes("public", "order_items")),
              (std::vector<std::string>{"items_ba(b)", "items_ba(a)"}));
    EXPECT_EQ(IndexColumns(*reader_->GetIndexes("Sales", "Order Lines")),
              (std::vector<std::string>{"Order Lines_pkey(select)", "Order Lines_pkey(Line)"}));
}

// Owner here is the table's schema, not a definer. The body is the server's rendering of the
// trigger action, with the function's schema dropped. Sales has no customers table, so it has no
// triggers.
TEST_P(PostgresReader, TriggersGiveSchemaEventAndStatement) {
    const auto triggers = reader_->GetTriggers("public", "customers");
    ASSERT_EQ(triggers->Count(), 1);
    const TQdTrigger& trigger = (*triggers)[0];
    EXPECT_EQ(trigger.Owner, "public");
    EXPECT_EQ(trigger.Name, "customers_touch");
    EXPECT_EQ(trigger.Event, "UPDATE");
    EXPECT_EQ(trigger.Body, "EXECUTE FUNCTION touch()");
    EXPECT_EQ(trigger.Status, "");
    EXPECT_TRUE(reader_->GetTriggers("Sales", "customers")->IsEmpty());
}

// Listed names include the trigger function touch and the procedure Reset. Sales lists only its
// own calc.
TEST_P(PostgresReader, RoutinesAreFoundByTheirExactNameAndSchema) {
    EXPECT_EQ(Sorted(reader_->GetProcedureNames("public")),
              (std::vector<std::string>{"calc", "calc_total", "Reset", "touch"}));
    EXPECT_EQ(Sorted(reader_->GetProcedureNames("Sales")), (std::vector<std::string>{"calc"}));

    // Not those of calc_total, nor of Sales.calc.
    const auto params = reader_->GetProcedureParams("calc");
    ASSERT_EQ(params->Count(), 2);
    EXPECT_EQ((*params)[0].ParamName, "a");
    EXPECT_EQ((*params)[0].DataType, "integer");
    EXPECT_EQ((*params)[0].ParamType, "IN");
    EXPECT_EQ((*params)[1].ParamName, "b");
    EXPECT_EQ((*params)[1].DataType, "character varying");
    EXPECT_EQ((*reader_->GetProcedureParams("Reset"))[0].ParamType, "INOUT");

    // The body comes back as written between the $$ marks, leading and trailing spaces included.
    EXPECT_EQ(reader_->GetProcedureText("calc"), " SELECT a + 1 ");
    // The same reader now answers from Sales, so it reads the schema from the description at each
    // call rather than keeping the one it had when it was made.
    info_->SetSchema("Sales");
    EXPECT_EQ(reader_->GetProcedureText("calc"), " SELECT z ");
    EXPECT_EQ(reader_->GetProcedureText("missing"), "");
}

// The list includes database_ but not template0. Afterwards the description is still unconnected
// and still names database_, so the names came over a separate connection.
TEST_P(PostgresReader, CatalogNamesComeOverAConnectionOfTheirOwn) {
    std::string failure = "not asked";
    const std::vector<std::string> names = Items(*GetCatalogNames(*info_, &failure));
    EXPECT_EQ(failure, "");
    EXPECT_NE(std::find(names.begin(), names.end(), database_), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "template0"), names.end());
    EXPECT_FALSE(info_->Connected());
    EXPECT_EQ(info_->Database(), database_);
}

// A wrong password gives an empty list together with a failure text, from both the reader and the
// free function, rather than looking like a server with no databases.
TEST_P(PostgresReader, CatalogNamesThatCannotBeReadAreAFailureNotAnEmptyServer) {
    testsupport::ServerSettings refused = testsupport::PostgreSql();
    refused.password += "-wrong";
    const auto info = Describe(refused);
    TQdPostgresMetadata reader(*info);

    EXPECT_TRUE(reader.GetCatalogNames()->IsEmpty());
    EXPECT_NE(reader.CatalogFailure(), "");
    EXPECT_FALSE(info->Connected());

    std::string failure;
    EXPECT_TRUE(GetCatalogNames(*info, &failure)->IsEmpty());
    EXPECT_NE(failure, "");
}

// Names each instance by its EngineCase name.
INSTANTIATE_TEST_SUITE_P(Engines, PostgresReader, ::testing::ValuesIn(testsupport::kEngineCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
