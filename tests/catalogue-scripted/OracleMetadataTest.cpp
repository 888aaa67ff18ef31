/*
 * Checks the Oracle metadata reader against a scripted server that answers statement text, or text
 * plus bound values, with prepared rows and records every statement and bound value it receives.
 * Each parameterised test builds a reader from a connection description for one of two engine
 * types, scripts the statements it expects, calls one read method, and then checks the parsed
 * result, the exact statement text and the bound values. The scripted schema and table names carry
 * a quote and mixed case, so any inlining or case change of a name breaks the exact-text match. A
 * last, unparameterised test calls the free catalogue functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdOracleMetadata.h"
#include "ScriptedServer.h"
#include "data/Errors.h"

namespace {

using scripted::Failure;
using scripted::Rows;
using scripted::TypedRows;
using Strings = std::vector<std::string>;
using BoundValues = std::vector<Strings>;

// Oracle hands NUMBER columns over as exact decimals.
TVariant Number(const char* digits) { return TDecimal{digits}; }

// With a single quote and in mixed case: each must arrive as one bound value, in the
// case given, and never inside the statement's text.
constexpr const char* kSchema = "Sc'ott";
constexpr const char* kTable = "Order's";

// Runs once per engine type given at the end of the file; the reader is made only after every
// connection field, the schema included, has been set.
class OracleReader : public ::testing::TestWithParam<TQdDatabaseEngineType> {
protected:
    OracleReader() {
        info_.SetDbEngineType(GetParam());
        info_.SetServer("db.example");
        info_.SetDatabase("XEPDB1");
        info_.SetPort(1521);
        info_.SetUsername("scott");
        info_.SetPassword("tiger");
        info_.SetSchema(kSchema);
        reader_ = std::make_unique<TQdOracleMetadata>(info_);
    }

    // server_ is declared before reader_, so its scripted connection factory is installed before
    // the reader exists and, being destroyed after it, stays installed for the reader's whole
    // life.
    scripted::ScriptedServer server_{drivers::ServerKind::Oracle};
    TQdDbConnectionInfo info_{true};
    std::unique_ptr<TQdOracleMetadata> reader_;
};

// Trimming differs per method: table and primary key names lose surrounding spaces (" LINE_NO"
// becomes "LINE_NO"), while schema and procedure names keep them (" HR " and "RAISE_PAY " stay as
// given).
TEST_P(OracleReader, NameListsComeFromTheAllViewsOfTheSchema) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TStringList>(TQdOracleMetadata&)> read;
        std::string sql;
        Strings values;
        scripted::Reply reply;
        Strings names;
    };
    // The two primary key cases share one statement text; answers are keyed by text, so the second
    // Answer replaces the first reply, which works because each case scripts its reply just before
    // reading. Primary keys bind the table before the schema, and the procedure list keeps only
    // the first column, ignoring STATUS.
    const std::vector<Case> cases = {
        {"users the login can see, untrimmed",
         [](TQdOracleMetadata& r) { return r.GetSchemas(); },
         "select distinct username from all_users",
         {},
         Rows({"USERNAME"}, {{"SCOTT"}, {" HR "}}),
         {"SCOTT", " HR "}},
        {"tables, trimmed",
         [](TQdOracleMetadata& r) { return r.GetTablenames(kSchema); },
         "SELECT table_name  FROM all_tables where owner=:1 order by table_name",
         {kSchema},
         Rows({"TABLE_NAME"}, {{"DEPT "}, {"Order's"}}),
         {"DEPT", "Order's"}},
        {"primary key of the schema's table, in the name's own case",
         [](TQdOracleMetadata& r) { return r.GetPrimaryKeys(kSchema, kTable); },
         "SELECT cols.column_name  FROM all_constraints cons, all_cons_columns cols  WHERE cols.table_name = "
         ":1 AND cols.owner = :2 AND cons.constraint_type = 'P' AND cons.constraint_name = "
         "cols.constraint_name  AND cons.owner = cols.owner  ORDER BY cols.table_name, cols.position ",
         {kTable, kSchema},
         Rows({"COLUMN_NAME"}, {{"ORDER_NO"}, {" LINE_NO"}}),
         {"ORDER_NO", "LINE_NO"}},
        {"a lower-case name is sent as it is",
         [](TQdOracleMetadata& r) { return r.GetPrimaryKeys("SCOTT", "emp"); },
         "SELECT cols.column_name  FROM all_constraints cons, all_cons_columns cols  WHERE cols.table_name = "
         ":1 AND cols.owner = :2 AND cons.constraint_type = 'P' AND cons.constraint_name = "
         "cols.constraint_name  AND cons.owner = cols.owner  ORDER BY cols.table_name, cols.position ",
         {"emp", "SCOTT"},
         Rows({"COLUMN_NAME"}, {}),
         {}},
        {"procedures, packages and functions, untrimmed",
         [](TQdOracleMetadata& r) { return r.GetProcedureNames(kSchema); },
         "SELECT OBJECT_NAME,STATUS FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('PROCEDURE','PACKAGE','FUNCTION')  and "
         "OWNER=:1",
         {kSchema},
         Rows({"OBJECT_NAME", "STATUS"}, {{"RAISE_PAY ", "VALID"}, {"PAYROLL", "INVALID"}}),
         {"RAISE_PAY ", "PAYROLL"}},
    };
    // TakeStatements and TakeBoundValues empty the records, so each case sees only its own single
    // statement.
    for (const Case& c : cases) {
        server_.Answer(c.sql, c.reply);
        const auto names = c.read(*reader_);
        // A reply with no rows must give an empty list, not a failure.
        EXPECT_EQ(names->Items(), c.names) << c.what;
        EXPECT_EQ(server_.TakeStatements(), Strings{c.sql}) << c.what;
        EXPECT_EQ(server_.TakeBoundValues(), BoundValues{c.values}) << c.what;
    }
}

// Two rows of one constraint become two key entries in row order, and both the constraint name
// "FK_ORDER_CUST " and the foreign column " SITE" are trimmed, to "FK_ORDER_CUST" and "SITE".
TEST_P(OracleReader, ForeignKeyColumnsArePairedByPositionUnderTheirOwners) {
    const std::string sql =
        "SELECT  c.constraint_name,  a.owner schema,  a.table_name,  a.column_name,  uc.owner foreign_schema,  "
        "uc.table_name foreign_table_name,  uc.column_name foreign_column_name  FROM all_cons_columns a  "
        "JOIN all_constraints c ON a.owner = c.owner AND a.constraint_name = c.constraint_name  "
        "JOIN all_constraints c_pk ON c.r_owner = c_pk.owner AND c.r_constraint_name = c_pk.constraint_name  "
        "JOIN all_cons_columns uc ON uc.owner = c_pk.owner AND uc.constraint_name = c_pk.constraint_name"
        " AND uc.position = a.position  WHERE  a.owner = :1 AND a.table_name=:2"
        " ORDER BY c.constraint_name, a.position";
    server_.Answer(sql, Rows({"CONSTRAINT_NAME", "SCHEMA", "TABLE_NAME", "COLUMN_NAME", "FOREIGN_SCHEMA",
                              "FOREIGN_TABLE_NAME", "FOREIGN_COLUMN_NAME"},
                             {{"FK_ORDER_CUST ", "Sc'ott", "Order's", "CUST_NO", "SALES", "CUSTOMER", "NO"},
                              {"FK_ORDER_CUST", "Sc'ott", "Order's", "CUST_SITE", "SALES", "CUSTOMER", " SITE"}}));

    const auto keys = reader_->GetForeignKeys(kSchema, kTable);

    ASSERT_EQ(keys->Count(), 2);
    const TQdForeignKey& first = (*keys)[0];
    EXPECT_EQ(first.ConstraintName, "FK_ORDER_CUST");
    EXPECT_EQ(first.Schema, "Sc'ott");
    EXPECT_EQ(first.TableName, "Order's");
    EXPECT_EQ(first.ColumnName, "CUST_NO");
    EXPECT_EQ(first.ForeignSchema, "SALES");
    EXPECT_EQ(first.ForeignTableName, "CUSTOMER");
    EXPECT_EQ(first.ForeignColumnName, "NO");
    EXPECT_EQ((*keys)[1].ColumnName, "CUST_SITE");
    EXPECT_EQ((*keys)[1].ForeignColumnName, "SITE");
    EXPECT_EQ(server_.TakeStatements(), Strings{sql});
    // Foreign keys bind the schema before the table, the reverse of the column, index and trigger
    // queries.
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kSchema, kTable}}));
}

// The null precision and scale of NOTE and PLACED must read as 0, ALLOW_NULL 1 or 0 as true or
// false, and "ORDER_NO " must lose its trailing space.
TEST_P(OracleReader, ColumnsOfTheSchemasTableReadNullSizesAsZero) {
    const std::string sql =
        "select  t.column_name,  t.data_type,  t.data_length max_length,  t.data_precision data_precision,  "
        "t.data_scale data_scale,  (case when t.nullable='Y' then 1 ELSE 0 END) allow_null  "
        "from all_tab_columns t  inner join sys.all_tables st on st.table_name=t.table_name and st.owner=t.owner  "
        "where st.table_name = :1 and st.owner=:2 order by t.column_id ";
    server_.Answer(sql, TypedRows({{"COLUMN_NAME", ftString},
                                   {"DATA_TYPE", ftString},
                                   {"MAX_LENGTH", ftFMTBcd},
                                   {"DATA_PRECISION", ftFMTBcd},
                                   {"DATA_SCALE", ftFMTBcd},
                                   {"ALLOW_NULL", ftFMTBcd}},
                                  {{"ORDER_NO ", "NUMBER", Number("22"), Number("10"), Number("0"), Number("0")},
                                   {"NOTE", "VARCHAR2", Number("200"), nullptr, nullptr, Number("1")},
                                   {"AMOUNT", "NUMBER", Number("22"), Number("12"), Number("2"), Number("1")},
                                   {"PLACED", "DATE", Number("7"), nullptr, nullptr, Number("0")}}));

    const auto columns = reader_->GetColumns(kSchema, kTable);

    struct Expected {
        const char* name;
        const char* type;
        int32_t maxLength, precision, scale;
        bool allowNull;
    };
    const std::vector<Expected> expected = {{"ORDER_NO", "NUMBER", 22, 10, 0, false},
                                            {"NOTE", "VARCHAR2", 200, 0, 0, true},
                                            {"AMOUNT", "NUMBER", 22, 12, 2, true},
                                            {"PLACED", "DATE", 7, 0, 0, false}};
    // ASSERT ends the test on a count mismatch, so the loop never indexes past expected.
    ASSERT_EQ(columns->Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < columns->Count(); ++i) {
        const TQdColumn& column = (*columns)[i];
        EXPECT_EQ(column.ColumnName, expected[i].name);
        EXPECT_EQ(column.DataType, expected[i].type);
        EXPECT_EQ(column.MaxLength, expected[i].maxLength) << column.ColumnName;
        EXPECT_EQ(column.Precision, expected[i].precision) << column.ColumnName;
        EXPECT_EQ(column.Scale, expected[i].scale) << column.ColumnName;
        EXPECT_EQ(column.AllowNull, expected[i].allowNull) << column.ColumnName;
    }
    EXPECT_EQ(server_.TakeStatements(), Strings{sql});
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kTable, kSchema}}));
}

// Index rows keep the query's order, one entry per column, with the primary key's own index
// included; "ORDER_NO " is trimmed.
TEST_P(OracleReader, IndexesAndTriggersOfTheSchemasTable) {
    const std::string indexSql =
        "SELECT  ind.INDEX_NAME,ind.COLUMN_NAME,ind.DESCEND  FROM all_ind_columns ind WHERE "
        "ind.TABLE_NAME=:1 and ind.TABLE_OWNER=:2 ORDER BY ind.INDEX_NAME, ind.COLUMN_POSITION";
    server_.Answer(indexSql, Rows({"INDEX_NAME", "COLUMN_NAME", "DESCEND"}, {{"IX_PLACED", "PLACED", "DESC"},
                                                                             {"IX_PLACED", "ORDER_NO ", "ASC"},
                                                                             {"PK_ORDER", "ORDER_NO", "ASC"}}));
    const auto indexes = reader_->GetIndexes(kSchema, kTable);
    ASSERT_EQ(indexes->Count(), 3);
    EXPECT_EQ((*indexes)[0].IndexName, "IX_PLACED");
    EXPECT_EQ((*indexes)[0].Descend, "DESC");
    EXPECT_EQ((*indexes)[1].ColumnName, "ORDER_NO");
    EXPECT_EQ((*indexes)[2].IndexName, "PK_ORDER") << "the primary key's index is listed";
    EXPECT_EQ(server_.TakeStatements(), Strings{indexSql});
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kTable, kSchema}}));

    const std::string triggerSql =
        "select a.OWNER TRIGGER_OWNER, a.TRIGGER_NAME, a.TRIGGERING_EVENT TRIGGER_EVENT,   a.TRIGGER_BODY, "
        "a.STATUS TRIGGER_STATUS from ALL_TRIGGERS a  where a.TABLE_NAME = :1 and a.TABLE_OWNER=:2";
    // The body is typed as a memo; its trailing newline must be dropped, and a null body must read
    // as an empty string.
    server_.Answer(
        triggerSql,
        TypedRows({{"TRIGGER_OWNER", ftString},
                   {"TRIGGER_NAME", ftString},
                   {"TRIGGER_EVENT", ftString},
                   {"TRIGGER_BODY", ftMemo},
                   {"TRIGGER_STATUS", ftString}},
                  {{"SCOTT", "TRG_STAMP", "INSERT OR UPDATE", "BEGIN\n  :new.t := SYSDATE;\nEND;\n", "ENABLED"},
                   {"SCOTT", "TRG_OFF", "DELETE", nullptr, "DISABLED"}}));
    const auto triggers = reader_->GetTriggers(kSchema, kTable);
    ASSERT_EQ(triggers->Count(), 2);
    EXPECT_EQ((*triggers)[0].Owner, "SCOTT");
    EXPECT_EQ((*triggers)[0].Name, "TRG_STAMP");
    EXPECT_EQ((*triggers)[0].Event, "INSERT OR UPDATE");
    EXPECT_EQ((*triggers)[0].Body, "BEGIN\n  :new.t := SYSDATE;\nEND;");
    EXPECT_EQ((*triggers)[0].Status, "ENABLED");
    EXPECT_EQ((*triggers)[1].Body, "");
    EXPECT_EQ((*triggers)[1].Status, "DISABLED");
    EXPECT_EQ(server_.TakeStatements(), Strings{triggerSql});
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kTable, kSchema}}));
}

// Only the procedure name is passed; the schema comes from the connection description and is bound
// second. "P_EMP " is trimmed and a null MAX_LENGTH reads as 0.
TEST_P(OracleReader, ProceduresAreReadInTheDescriptionsSchema) {
    const std::string paramsSql =
        "SELECT Argument_Name PARAM_NAME, DATA_TYPE,   DATA_LENGTH MAX_LENGTH, IN_OUT PARAM_TYPE  "
        "FROM SYS.ALL_ARGUMENTS WHERE OBJECT_NAME=:1 AND OWNER=:2";
    server_.Answer(
        paramsSql,
        TypedRows(
            {{"PARAM_NAME", ftString}, {"DATA_TYPE", ftString}, {"MAX_LENGTH", ftFMTBcd}, {"PARAM_TYPE", ftString}},
            {{"P_EMP ", "NUMBER", Number("22"), "IN"}, {"P_NOTE", "VARCHAR2", nullptr, "IN/OUT"}}));
    const auto params = reader_->GetProcedureParams("RAISE'PAY");
    ASSERT_EQ(params->Count(), 2);
    EXPECT_EQ((*params)[0].ParamName, "P_EMP");
    EXPECT_EQ((*params)[0].DataType, "NUMBER");
    EXPECT_EQ((*params)[0].MaxLength, 22);
    EXPECT_EQ((*params)[0].ParamType, "IN");
    EXPECT_EQ((*params)[1].MaxLength, 0);
    EXPECT_EQ((*params)[1].ParamType, "IN/OUT");
    EXPECT_EQ(server_.TakeStatements(), Strings{paramsSql});
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{"RAISE'PAY", kSchema}}));

    // These answers are keyed on text and bound values, so one statement gets three replies. A
    // null line adds nothing, so "PROCEDURE raise_pay AS\n" is followed directly by "BEGIN
    // NULL;\n"; no rows give an empty text.
    const std::string sourceSql = "SELECT text   FROM all_source  WHERE owner = :1  AND name =:2  ORDER BY line";
    server_.Answer(sourceSql, {kSchema, "RAISE'PAY"},
                   Rows({"TEXT"}, {{"PROCEDURE raise_pay AS\n"}, {nullptr}, {"BEGIN NULL;\n"}, {"END;"}}));
    server_.Answer(sourceSql, {kSchema, "ONE_LINE"}, Rows({"TEXT"}, {{"PROCEDURE one_line AS BEGIN NULL; END;"}}));
    server_.Answer(sourceSql, {kSchema, "MISSING"}, Rows({"TEXT"}, {}));
    EXPECT_EQ(reader_->GetProcedureText("RAISE'PAY"), "PROCEDURE raise_pay AS\nBEGIN NULL;\nEND;");
    EXPECT_EQ(reader_->GetProcedureText("ONE_LINE"), "PROCEDURE one_line AS BEGIN NULL; END;");
    EXPECT_EQ(reader_->GetProcedureText("MISSING"), "");
    EXPECT_EQ(server_.TakeStatements(), (Strings{sourceSql, sourceSql, sourceSql}));
    EXPECT_EQ(server_.TakeBoundValues(),
              (BoundValues{{kSchema, "RAISE'PAY"}, {kSchema, "ONE_LINE"}, {kSchema, "MISSING"}}));
}

// Logins are refused, so any connection attempt would throw; the empty login list shows neither
// the method nor the free function connects, and the free function must reset the failure text
// from "stale" to empty.
TEST_P(OracleReader, CatalogNamesAreNoneWithoutAskingTheServer) {
    server_.RefuseLogins("ORA-12541: TNS:no listener");
    EXPECT_TRUE(reader_->GetCatalogNames()->IsEmpty());
    EXPECT_EQ(reader_->CatalogFailure(), "") << "there is nothing to list, which is no failure";
    std::string failure = "stale";
    EXPECT_TRUE(GetCatalogNames(info_, &failure)->IsEmpty());
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(server_.Logins().empty());
    EXPECT_TRUE(server_.TakeStatements().empty());
}

// A count of 1 must give true and 0 false, with the database name bound rather than placed in the
// text.
TEST_P(OracleReader, DatabaseExistsSendsAStatementOracleAccepts) {
    // Oracle refuses a plain statement that ends in ";" (ORA-00911).
    const std::string sql = "SELECT COUNT(*) FROM V$DATABASE WHERE NAME = :1";
    server_.Answer(sql, {"XE'PDB"}, TypedRows({{"COUNT(*)", ftFMTBcd}}, {{Number("1")}}));
    server_.Answer(sql, {"OTHER"}, TypedRows({{"COUNT(*)", ftFMTBcd}}, {{Number("0")}}));
    EXPECT_TRUE(DatabaseExists(info_, "XE'PDB"));
    EXPECT_FALSE(DatabaseExists(info_, "OTHER"));
    EXPECT_EQ(server_.TakeStatements(), (Strings{sql, sql}));
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{"XE'PDB"}, {"OTHER"}}));
}

// A scripted failure must reach the caller as a DriverError carrying the server's message
// unchanged.
TEST_P(OracleReader, FailuresReachTheCallerUnchanged) {
    server_.Answer("select distinct username from all_users", Failure("ORA-00942: table or view does not exist"));
    try {
        reader_->GetSchemas();
        ADD_FAILURE() << "no error";
    } catch (const drivers::DriverError& e) {
        EXPECT_STREQ(e.what(), "ORA-00942: table or view does not exist");
    }

    server_.Answer("SELECT table_name  FROM all_tables where owner=:1 order by table_name",
                   Rows({"OWNER"}, {{"SCOTT"}}));
    // Table names are read from the first column, so a reply whose column is named OWNER still
    // yields its value.
    EXPECT_EQ(reader_->GetTablenames(kSchema)->Items(), Strings{"SCOTT"}) << "the first column, whatever its name";
    server_.Answer("SELECT  ind.INDEX_NAME,ind.COLUMN_NAME,ind.DESCEND  FROM all_ind_columns ind WHERE "
                   "ind.TABLE_NAME=:1 and ind.TABLE_OWNER=:2 ORDER BY ind.INDEX_NAME, ind.COLUMN_POSITION",
                   Rows({"INDEX_NAME", "COLUMN_NAME"}, {{"IX", "A"}}));
    // The index reader reads DESCEND by name, so a reply without it must raise EDatabaseError.
    EXPECT_THROW(reader_->GetIndexes(kSchema, "T"), EDatabaseError) << "a named column missing from the result";
}

// Every TEST_P above runs once for deSqlDB and once for deZeos.
INSTANTIATE_TEST_SUITE_P(BothEngines, OracleReader, ::testing::Values(deSqlDB, deZeos));

// The server here is local, so its factory is installed only for this test.
TEST(OracleReaderKind, MakingTheReaderSendsNothingAndTheCatalogueFunctionsReachTheServer) {
    scripted::ScriptedServer server(drivers::ServerKind::Oracle);
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtMsSql);
    TQdOracleMetadata reader(info);
    EXPECT_TRUE(server.Logins().empty()) << "making a reader sends nothing";

    // The schema is set after the reader was made; the answer is keyed on "HR", so the free
    // function must bind the description's current schema. Rows scripted as REGIONS, COUNTRIES
    // must come back sorted.
    info.SetSchema("HR");
    server.Answer("SELECT table_name  FROM all_tables where owner=:1 order by table_name", {"HR"},
                  Rows({"TABLE_NAME"}, {{"REGIONS"}, {"COUNTRIES"}}));
    EXPECT_EQ(GetTablenames(info)->Items(), (Strings{"COUNTRIES", "REGIONS"}));
}

}  // namespace
