/*
 * Checks the SQL Server catalogue reader against a scripted server that answers registered
 * statements and records each statement, login and bound value it receives. A test registers
 * replies with Answer, either by statement text or by text plus bound values, calls a reader
 * method, then drains TakeStatements and TakeBoundValues to compare the exact SQL and its
 * parameters. The fixture's description names a database, schema and table holding quotes and
 * mixed case, and every parameterised test runs once under deSqlDB and once under deZeos. Listing
 * catalogues uses a separate connection to master, whose login, cleanup and failure reporting are
 * checked too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdMssqlMetadata.h"
#include "ScriptedServer.h"
#include "data/Errors.h"

namespace {

using scripted::Column;
using scripted::Failure;
using scripted::FailureAfter;
using scripted::Rows;
using scripted::TypedRows;
using Strings = std::vector<std::string>;
using BoundValues = std::vector<Strings>;

// Names with a single quote and in mixed case: they must arrive as one bound value
// each, in the case given, and never inside the statement's text.
constexpr const char* kDatabase = "Sh'op";
constexpr const char* kSchema = "Sa'les";
constexpr const char* kTable = "Order's";

// The constructor fills the description before building the reader, and GetParam already works
// there, so each test starts with a reader for its engine.
class MssqlReader : public ::testing::TestWithParam<TQdDatabaseEngineType> {
protected:
    MssqlReader() {
        info_.SetDbEngineType(GetParam());
        info_.SetServer("db.example");
        info_.SetDatabase(kDatabase);
        info_.SetUsername("sa");
        info_.SetPassword("secret");
        info_.SetSchema(kSchema);
        reader_ = std::make_unique<TQdMssqlMetadata>(info_);
    }

    // Declared first, so it is built before info_ and reader_ and destroyed after them.
    scripted::ScriptedServer server_{drivers::ServerKind::MsSql};
    TQdDbConnectionInfo info_{true};
    std::unique_ptr<TQdMssqlMetadata> reader_;
};

// Each case pairs a reader call with the exact statement, the values it must bind in order, a
// scripted reply and the names expected back.
TEST_P(MssqlReader, NameListsComeFromTheirStatements) {
    struct Case {
        const char* what;
        // A std::function lets each case call a different reader method with its own arguments.
        std::function<std::unique_ptr<TStringList>(TQdMssqlMetadata&)> read;
        std::string sql;
        Strings values;
        scripted::Reply reply;
        Strings names;
    };
    // Trimming differs by list: " Order's\t" comes back as "Order's" and "id " as "id", while
    // schema and procedure names keep their spaces; bound order differs too, database then schema
    // for tables but schema then database for procedures.
    const std::vector<Case> cases = {
        {"schemas, untrimmed",
         [](TQdMssqlMetadata& r) { return r.GetSchemas(); },
         "SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA",
         {},
         Rows({"SCHEMA_NAME"}, {{"dbo"}, {" Sa'les "}}),
         {"dbo", " Sa'les "}},
        {"base tables of the database and schema, trimmed",
         [](TQdMssqlMetadata& r) { return r.GetTablenames(kSchema); },
         "select t.TABLE_NAME from INFORMATION_SCHEMA.TABLES t  where t.TABLE_CATALOG=@P1 and "
         "t.TABLE_SCHEMA=@P2 AND t.TABLE_TYPE='BASE TABLE' order by TABLE_NAME",
         {kDatabase, kSchema},
         Rows({"TABLE_NAME"}, {{" Order's\t"}, {"customer"}}),
         {"Order's", "customer"}},
        {"primary key, constraints and tables joined on their schema",
         [](TQdMssqlMetadata& r) { return r.GetPrimaryKeys(kSchema, kTable); },
         "SELECT c.Column_Name  FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE c  "
         "INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc on tc.Constraint_Name = c.Constraint_Name"
         " AND tc.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA  "
         "INNER JOIN INFORMATION_SCHEMA.TABLES s on s.TABLE_NAME=c.TABLE_NAME AND s.TABLE_SCHEMA=c.TABLE_SCHEMA  "
         "WHERE tc.Constraint_Type = 'PRIMARY KEY' AND c.Table_Name = @P1 and s.TABLE_SCHEMA=@P2",
         {kTable, kSchema},
         Rows({"COLUMN_NAME"}, {{"id "}, {"line"}}),
         {"id", "line"}},
        {"a table without a primary key",
         [](TQdMssqlMetadata& r) { return r.GetPrimaryKeys("dbo", "log"); },
         "SELECT c.Column_Name  FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE c  "
         "INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc on tc.Constraint_Name = c.Constraint_Name"
         " AND tc.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA  "
         "INNER JOIN INFORMATION_SCHEMA.TABLES s on s.TABLE_NAME=c.TABLE_NAME AND s.TABLE_SCHEMA=c.TABLE_SCHEMA  "
         "WHERE tc.Constraint_Type = 'PRIMARY KEY' AND c.Table_Name = @P1 and s.TABLE_SCHEMA=@P2",
         {"log", "dbo"},
         Rows({"COLUMN_NAME"}, {}),
         {}},
        {"procedures, the values in their own case, untrimmed",
         [](TQdMssqlMetadata& r) { return r.GetProcedureNames(kSchema); },
         "SELECT SPECIFIC_NAME FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_TYPE = 'PROCEDURE'AND "
         "SPECIFIC_SCHEMA=@P1 AND ROUTINE_CATALOG=@P2",
         {kSchema, kDatabase},
         Rows({"SPECIFIC_NAME"}, {{"Book "}, {"cancel"}}),
         {"Book ", "cancel"}},
    };
    for (const Case& c : cases) {
        // Registered by text alone, so the reply serves whatever values are bound.
        server_.Answer(c.sql, c.reply);
        const auto names = c.read(*reader_);
        EXPECT_EQ(names->Items(), c.names) << c.what;
        // Taking the records empties them, which is why each case sees only its own statement and
        // values.
        EXPECT_EQ(server_.TakeStatements(), Strings{c.sql}) << c.what;
        EXPECT_EQ(server_.TakeBoundValues(), BoundValues{c.values}) << c.what;
    }
}

// Each side is joined through its own schema row, so the referenced table reports "dbo" while the
// parent lies in "Sa'les"; values are trimmed, "FK_line " to "FK_line" and " no" to "no".
TEST_P(MssqlReader, ForeignKeysFindBothTablesByIdWithTheirOwnSchemas) {
    const std::string sql =
        "SELECT OBJECT_NAME(FKC.constraint_object_id) CONSTRAINT_NAME,   S.name [SCHEMA],   T.name TABLE_NAME,   "
        "C.name COLUMN_NAME,   S1.name FOREIGN_SCHEMA,   T1.name FOREIGN_TABLE_NAME,   CREF.name FOREIGN_COLUMN_NAME "
        "FROM sys.foreign_key_columns FKC "
        "INNER JOIN sys.columns C ON FKC.parent_column_id = C.column_id AND FKC.parent_object_id = C.object_id "
        "INNER JOIN sys.columns CREF ON FKC.referenced_column_id = CREF.column_id"
        " AND FKC.referenced_object_id = CREF.object_id "
        "INNER JOIN sys.tables T ON T.object_id = FKC.parent_object_id "
        "INNER JOIN sys.schemas S ON S.schema_id = T.schema_id "
        "INNER JOIN sys.tables T1 ON T1.object_id = FKC.referenced_object_id "
        "INNER JOIN sys.schemas S1 ON S1.schema_id = T1.schema_id "
        "WHERE   T.name = @P1 AND S.name=@P2";
    server_.Answer(sql, Rows({"CONSTRAINT_NAME", "SCHEMA", "TABLE_NAME", "COLUMN_NAME", "FOREIGN_SCHEMA",
                              "FOREIGN_TABLE_NAME", "FOREIGN_COLUMN_NAME"},
                             {{"FK_line ", "Sa'les", "Order's", "cust_no", "dbo", "customer", " no"},
                              {"FK_line", "Sa'les", "Order's", "cust_site", "dbo", "customer", "site"}}));

    const auto keys = reader_->GetForeignKeys(kSchema, kTable);

    ASSERT_EQ(keys->Count(), 2);
    const TQdForeignKey& first = (*keys)[0];
    EXPECT_EQ(first.ConstraintName, "FK_line");
    EXPECT_EQ(first.Schema, "Sa'les");
    EXPECT_EQ(first.TableName, "Order's");
    EXPECT_EQ(first.ColumnName, "cust_no");
    EXPECT_EQ(first.ForeignSchema, "dbo");
    EXPECT_EQ(first.ForeignTableName, "customer");
    EXPECT_EQ(first.ForeignColumnName, "no");
    EXPECT_EQ((*keys)[1].ColumnName, "cust_site");
    EXPECT_EQ((*keys)[1].ForeignColumnName, "site");
    EXPECT_EQ(server_.TakeStatements(), Strings{sql});
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kTable, kSchema}}));
}

// TypedRows gives the result columns their field types, and nullptr stands for SQL NULL: a NULL
// length, precision or scale reads as 0, while -1 passes through unchanged and ALLOW_NULL 1 or 0
// becomes true or false.
TEST_P(MssqlReader, ColumnsKeepTheNamesCaseAndReadNullSizesAsZero) {
    const std::string sql = "SELECT C.COLUMN_NAME,  C.DATA_TYPE,  C.CHARACTER_MAXIMUM_LENGTH MAX_LENGTH,  "
                            "C.NUMERIC_PRECISION DATA_PRECISION,  C.NUMERIC_SCALE DATA_SCALE,  "
                            "(CASE WHEN IS_NULLABLE='YES' THEN 1 ELSE 0 END) ALLOW_NULL  "
                            "FROM INFORMATION_SCHEMA.COLUMNS C  WHERE C.TABLE_NAME=@P1 AND C.TABLE_SCHEMA=@P2 "
                            "ORDER BY ORDINAL_POSITION";
    server_.Answer(sql, TypedRows({{"COLUMN_NAME", ftWideString},
                                   {"DATA_TYPE", ftWideString},
                                   {"MAX_LENGTH", ftInteger},
                                   {"DATA_PRECISION", ftSmallint},
                                   {"DATA_SCALE", ftInteger},
                                   {"ALLOW_NULL", ftInteger}},
                                  {{" id", "int", nullptr, 10, 0, 0},
                                   {"note", "nvarchar", 40, nullptr, nullptr, 1},
                                   {"price", "decimal", nullptr, 12, 2, 1},
                                   {"body", "nvarchar", -1, nullptr, nullptr, 0}}));

    const auto columns = reader_->GetColumns(kSchema, kTable);

    struct Expected {
        const char* name;
        const char* type;
        int32_t maxLength, precision, scale;
        bool allowNull;
    };
    // " id" comes back as "id", and types pass through as the server names them.
    const std::vector<Expected> expected = {{"id", "int", 0, 10, 0, false},
                                            {"note", "nvarchar", 40, 0, 0, true},
                                            {"price", "decimal", 0, 12, 2, true},
                                            {"body", "nvarchar", -1, 0, 0, false}};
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

// The statement leaves out primary-key indexes and included columns and orders by index then key
// position, so the reader is expected to keep rows as they arrive.
TEST_P(MssqlReader, IndexesListTheirOwnKeyColumnsInKeyOrder) {
    const std::string sql =
        "Select i.name INDEX_NAME,  c.name COLUMN_NAME,  "
        "(case when ic.is_descending_key=0 then 'ASC' else 'DESC' end) as DESCEND  "
        "from sys.tables t  inner join sys.schemas s on t.schema_id = s.schema_id  "
        "inner join sys.indexes i on i.object_id = t.object_id  "
        "inner join sys.index_columns ic on ic.object_id = t.object_id and ic.index_id = i.index_id"
        " and ic.is_included_column = 0  "
        "inner join sys.columns c on c.object_id = t.object_id and ic.column_id = c.column_id  "
        "where i.is_primary_key=0 and t.name=@P1 and s.name=@P2 order by i.index_id, ic.key_ordinal";
    const Strings columns = {"INDEX_NAME", "COLUMN_NAME", "DESCEND"};
    // Answers keyed by bound values, so the two calls below get different replies to one statement
    // text.
    server_.Answer(sql, {kTable, kSchema}, Rows(columns, {{"IX_when", "placed", "DESC"}, {"IX_when ", "id", "ASC"}}));
    server_.Answer(sql, {"only_pk", kSchema}, Rows(columns, {}));

    const auto indexes = reader_->GetIndexes(kSchema, kTable);
    ASSERT_EQ(indexes->Count(), 2);
    // "IX_when " is trimmed, and DESCEND is passed through as sent.
    EXPECT_EQ((*indexes)[0].IndexName, "IX_when");
    EXPECT_EQ((*indexes)[0].ColumnName, "placed");
    EXPECT_EQ((*indexes)[0].Descend, "DESC");
    EXPECT_EQ((*indexes)[1].IndexName, "IX_when");
    EXPECT_EQ((*indexes)[1].Descend, "ASC");

    // A table whose only index is its primary key still costs one statement and gives an empty
    // list.
    EXPECT_TRUE(reader_->GetIndexes(kSchema, "only_pk")->IsEmpty());
    EXPECT_EQ(server_.TakeStatements(), (Strings{sql, sql}));
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kTable, kSchema}, {"only_pk", kSchema}}));
}

// One statement lists the triggers, then sp_helptext is called once per trigger in list order; a
// failure reading one text leaves that Body empty without dropping the row or stopping the others.
TEST_P(MssqlReader, TriggersKeepTheirPlaceWhenTheirTextCannotBeRead) {
    const std::string sql =
        "SELECT USER_NAME(sysobjects.uid) AS TRIGGER_OWNER, sysobjects.name TRIGGER_NAME, "
        "(case OBJECTPROPERTY( id, 'ExecIsUpdateTrigger')         when  1 then 'UPDATE'        else         "
        "case OBJECTPROPERTY( id, 'ExecIsInsertTrigger')                 when 1 then 'INSERT'                else"
        "                 case OBJECTPROPERTY( id, 'ExecIsDeleteTrigger')                when 1 then 'DELETE'"
        "                end         end  end) TRIGGER_EVENT, ' ' TRIGGER_BODY,  "
        "(case  when OBJECTPROPERTY(id, 'ExecIsTriggerDisabled')=1 then 'DISABLED' ELSE 'ENABLED' end) "
        "TRIGGER_STATUS  FROM sysobjects  INNER JOIN sysusers ON sysobjects.uid = sysusers.uid  "
        "INNER JOIN sys.tables t  ON sysobjects.parent_obj = t.object_id  "
        "INNER JOIN sys.schemas s ON t.schema_id = s.schema_id  WHERE sysobjects.type = 'TR' and t.name =@P1 "
        "and s.name=@P2";
    // The third trigger's event is NULL and must come back as an empty string.
    server_.Answer(sql, Rows({"TRIGGER_OWNER", "TRIGGER_NAME", "TRIGGER_EVENT", "TRIGGER_BODY", "TRIGGER_STATUS"},
                             {{"dbo", "trg_audit", "UPDATE", " ", "ENABLED"},
                              {"dbo", "o'trg]", "INSERT", " ", "DISABLED"},
                              {"dbo", "trg_cut", nullptr, " ", "ENABLED"},
                              {"dbo", "trg_last", "DELETE", " ", "ENABLED"}}));
    // The trigger is named with its schema, brackets doubled inside.
    const std::string helpText = "sp_helptext  @objname=@P1";
    const std::vector<Column> text = {{"Text", ftWideString}};
    // The two text rows are expected joined as they stand, their own CRLFs the only separators.
    server_.Answer(helpText, {"[Sa'les].[trg_audit]"},
                   TypedRows(text, {{"CREATE TRIGGER trg_audit ON t\r\n"}, {"AFTER UPDATE AS SELECT 1\r\n"}}));
    // Failure refuses the whole call, so no text row arrives; the name "o'trg]" is bound as
    // "[Sa'les].[o'trg]]]", its quote left as is.
    server_.Answer(helpText, {"[Sa'les].[o'trg]]]"}, Failure("There is no text for object 'o''trg]'."));
    // FailureAfter delivers one row and then breaks off; that row is not kept in the Body.
    server_.Answer(helpText, {"[Sa'les].[trg_cut]"},
                   FailureAfter(TypedRows(text, {{"CREATE TRIGGER trg_cut\r\n"}}), "Connection reset by peer"));
    server_.Answer(helpText, {"[Sa'les].[trg_last]"}, TypedRows(text, {{"CREATE TRIGGER trg_last ..."}}));

    const auto triggers = reader_->GetTriggers(kSchema, kTable);

    ASSERT_EQ(triggers->Count(), 4);
    EXPECT_EQ((*triggers)[0].Name, "trg_audit");
    EXPECT_EQ((*triggers)[0].Owner, "dbo");
    EXPECT_EQ((*triggers)[0].Event, "UPDATE");
    EXPECT_EQ((*triggers)[0].Status, "ENABLED");
    EXPECT_EQ((*triggers)[0].Body, "CREATE TRIGGER trg_audit ON t\r\nAFTER UPDATE AS SELECT 1\r\n");
    EXPECT_EQ((*triggers)[1].Name, "o'trg]");
    EXPECT_EQ((*triggers)[1].Status, "DISABLED");
    EXPECT_EQ((*triggers)[1].Body, "") << "refused: the text read before the failure is none";
    EXPECT_EQ((*triggers)[2].Event, "") << "no event applies";
    EXPECT_EQ((*triggers)[2].Body, "") << "the engines fetch every row as they open, so a broken fetch reads none";
    EXPECT_EQ((*triggers)[3].Body, "CREATE TRIGGER trg_last ...");
    // Every trigger gets its own sp_helptext, even after an earlier one failed.
    EXPECT_EQ(server_.TakeStatements(), (Strings{sql, helpText, helpText, helpText, helpText}));
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{kTable, kSchema},
                                                      {"[Sa'les].[trg_audit]"},
                                                      {"[Sa'les].[o'trg]]]"},
                                                      {"[Sa'les].[trg_cut]"},
                                                      {"[Sa'les].[trg_last]"}}));
}

// Parameters bind name, database, schema, but the text statement binds schema, database, name;
// names and modes are trimmed ("@who " and " INOUT") and a NULL length reads as 0.
TEST_P(MssqlReader, ProceduresAreReadInTheDescriptionsSchemaAndDatabase) {
    const std::string paramsSql =
        "SELECT Parameter_name PARAM_NAME, DATA_TYPE,  CHARACTER_MAXIMUM_LENGTH MAX_LENGTH, "
        "PARAMETER_MODE PARAM_TYPE   FROM   INFORMATION_SCHEMA.PARAMETERS  WHERE SPECIFIC_NAME=@P1  "
        "and SPECIFIC_CATALOG=@P2 and SPECIFIC_SCHEMA=@P3";
    server_.Answer(paramsSql, TypedRows({{"PARAM_NAME", ftWideString},
                                         {"DATA_TYPE", ftWideString},
                                         {"MAX_LENGTH", ftInteger},
                                         {"PARAM_TYPE", ftWideString}},
                                        {{"@who ", "nvarchar", 50, "IN"}, {"@count", "int", nullptr, " INOUT"}}));
    const auto params = reader_->GetProcedureParams("Bo'ok");
    ASSERT_EQ(params->Count(), 2);
    EXPECT_EQ((*params)[0].ParamName, "@who");
    EXPECT_EQ((*params)[0].DataType, "nvarchar");
    EXPECT_EQ((*params)[0].MaxLength, 50);
    EXPECT_EQ((*params)[0].ParamType, "IN");
    EXPECT_EQ((*params)[1].MaxLength, 0);
    EXPECT_EQ((*params)[1].ParamType, "INOUT");
    EXPECT_EQ(server_.TakeStatements(), Strings{paramsSql});
    EXPECT_EQ(server_.TakeBoundValues(), (BoundValues{{"Bo'ok", kDatabase, kSchema}}));

    const std::string textSql =
        "SELECT R.ROUTINE_DEFINITION FROM INFORMATION_SCHEMA.ROUTINES R  WHERE R.ROUTINE_TYPE = 'PROCEDURE' "
        "AND R.SPECIFIC_SCHEMA=@P1 AND R.ROUTINE_CATALOG=@P2 AND R.SPECIFIC_NAME=@P3";
    const Strings definition = {"ROUTINE_DEFINITION"};
    // Keyed by bound values, so each procedure name gets its own reply.
    server_.Answer(textSql, {kSchema, kDatabase, "Bo'ok"},
                   Rows(definition, {{"CREATE PROCEDURE [Bo'ok] AS\r\nSELECT 1\r\n"}}));
    // A NULL definition and a missing row both give an empty text rather than an error.
    server_.Answer(textSql, {kSchema, kDatabase, "hidden"}, Rows(definition, {{nullptr}}));
    server_.Answer(textSql, {kSchema, kDatabase, "missing"}, Rows(definition, {}));
    EXPECT_EQ(reader_->GetProcedureText("Bo'ok"), "CREATE PROCEDURE [Bo'ok] AS\r\nSELECT 1\r\n");
    EXPECT_EQ(reader_->GetProcedureText("hidden"), "");
    EXPECT_EQ(reader_->GetProcedureText("missing"), "");
    EXPECT_EQ(server_.TakeStatements(), (Strings{textSql, textSql, textSql}));
    EXPECT_EQ(
        server_.TakeBoundValues(),
        (BoundValues{{kSchema, kDatabase, "Bo'ok"}, {kSchema, kDatabase, "hidden"}, {kSchema, kDatabase, "missing"}}));
}

// Shared by the two catalogue tests below.
const char kDatabaseList[] = "SELECT name from sys.databases";

// The reader lists databases over a copy of the description pointed at master: Zeos is expected to
// receive "[master]" in brackets, SqlDB plain "master", with host, user and password copied over.
TEST_P(MssqlReader, CatalogNamesAreReadFromMasterOnACopyOfTheDescription) {
    server_.Answer(kDatabaseList, TypedRows({{"name", ftWideString}}, {{"master"}, {"Sh'op "}, {"archive"}}));

    const auto names = reader_->GetCatalogNames();

    // The method keeps the server's order and spacing.
    EXPECT_EQ(names->Items(), (Strings{"master", "Sh'op ", "archive"})) << "untrimmed, in the server's order";
    EXPECT_EQ(reader_->CatalogFailure(), "");
    EXPECT_EQ(server_.TakeStatements(), Strings{kDatabaseList});
    ASSERT_EQ(server_.Logins().size(), 1u);
    const drivers::ConnectParams& login = server_.Logins()[0];
    EXPECT_EQ(login.database, GetParam() == deZeos ? "[master]" : "master");
    EXPECT_EQ(login.host, "db.example");
    EXPECT_EQ(login.user, "sa");
    EXPECT_EQ(login.password, "secret");
    // The copy's connection is closed, and the fixture's description keeps its database and stays
    // unconnected.
    EXPECT_EQ(server_.OpenConnections(), 0) << "the copy is disconnected and freed";
    EXPECT_EQ(info_.Database(), kDatabase);
    EXPECT_FALSE(info_.Connected());

    std::string failure = "stale";
    // The free GetCatalogNames returns the names sorted and, on success, overwrites the earlier
    // failure text with an empty string.
    EXPECT_EQ(GetCatalogNames(info_, &failure)->Items(), (Strings{"archive", "master", "Sh'op "}));
    EXPECT_EQ(failure, "");
}

// Each case builds its own scripted server and arranges one failure, then checks that both the
// method and the free function return an empty list with the reason found within the recorded
// text.
TEST_P(MssqlReader, CatalogNamesThatCannotBeReadAreNoneWithTheReasonRecorded) {
    struct Case {
        const char* what;
        std::function<void(scripted::ScriptedServer&)> arrange;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"login refused", [](scripted::ScriptedServer& s) { s.RefuseLogins("Login failed for user 'sa'."); },
         "Login failed for user 'sa'."},
        {"list refused",
         [](scripted::ScriptedServer& s) { s.Answer(kDatabaseList, Failure("VIEW ANY DATABASE permission denied")); },
         "VIEW ANY DATABASE permission denied"},
        {"list broken off",
         [](scripted::ScriptedServer& s) {
             // One row arrives before the break, yet the result is still empty: a partial list is
             // not returned.
             s.Answer(kDatabaseList, FailureAfter(Rows({"name"}, {{"master"}}), "Read from the server failed"));
         },
         "Read from the server failed"},
    };
    for (const Case& c : cases) {
        scripted::ScriptedServer server(drivers::ServerKind::MsSql);
        c.arrange(server);

        const auto names = reader_->GetCatalogNames();
        EXPECT_TRUE(names->IsEmpty()) << c.what;
        // Matched as a substring, since the recorded text only has to contain the server's
        // message.
        EXPECT_NE(reader_->CatalogFailure().find(c.reason), std::string::npos)
            << c.what << ": " << reader_->CatalogFailure();
        std::string failure;
        EXPECT_TRUE(GetCatalogNames(info_, &failure)->IsEmpty()) << c.what;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.what << ": " << failure;

        // Even after a failure the copy's connection is closed and the fixture's description is
        // left as it was.
        EXPECT_EQ(server.OpenConnections(), 0) << c.what;
        EXPECT_FALSE(info_.Connected()) << c.what;
        EXPECT_EQ(info_.Database(), kDatabase) << c.what;
    }
    // Runs after the loop's failures, so a reason is still recorded going in.
    server_.Answer(kDatabaseList, Rows({"name"}, {{"master"}}));
    reader_->GetCatalogNames();
    EXPECT_EQ(reader_->CatalogFailure(), "") << "a list read whole clears the earlier failure";
}

// A driver error reaches the caller as drivers::DriverError with the server's message as its text,
// and a refused login during a read throws the same type.
TEST_P(MssqlReader, FailuresReachTheCallerUnchanged) {
    server_.Answer("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA", Failure("Invalid object name 'x'."));
    try {
        reader_->GetSchemas();
        ADD_FAILURE() << "no error";
    } catch (const drivers::DriverError& e) {
        EXPECT_STREQ(e.what(), "Invalid object name 'x'.");
    }

    server_.RefuseLogins("Login failed for user 'sa'.");
    EXPECT_THROW(reader_->GetTablenames("dbo"), drivers::DriverError);
}

// The reply lacks ALLOW_NULL, a column the reader reads, so GetColumns fails with EDatabaseError
// instead of defaulting the value; Rows sends every value here as a plain string.
TEST_P(MssqlReader, ARecordedColumnMissingFromTheResultFailsTheOperation) {
    server_.Answer("SELECT C.COLUMN_NAME,  C.DATA_TYPE,  C.CHARACTER_MAXIMUM_LENGTH MAX_LENGTH,  "
                   "C.NUMERIC_PRECISION DATA_PRECISION,  C.NUMERIC_SCALE DATA_SCALE,  "
                   "(CASE WHEN IS_NULLABLE='YES' THEN 1 ELSE 0 END) ALLOW_NULL  "
                   "FROM INFORMATION_SCHEMA.COLUMNS C  WHERE C.TABLE_NAME=@P1 AND C.TABLE_SCHEMA=@P2 "
                   "ORDER BY ORDINAL_POSITION",
                   Rows({"COLUMN_NAME", "DATA_TYPE", "MAX_LENGTH", "DATA_PRECISION", "DATA_SCALE"},
                        {{"id", "int", nullptr, "10", "0"}}));
    EXPECT_THROW(reader_->GetColumns("dbo", "t"), EDatabaseError);
}

// Each TEST_P above runs once per engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, MssqlReader, ::testing::Values(deSqlDB, deZeos));

// Not parameterised: the reader is made from a description typed dtOracle, and no login is sent
// while it is built.
TEST(MssqlReaderKind, MakingTheReaderSendsNothingAndTheCatalogueFunctionsReachTheServer) {
    scripted::ScriptedServer server(drivers::ServerKind::MsSql);
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtOracle);
    TQdMssqlMetadata reader(info);
    EXPECT_EQ(server.Logins().size(), 0u) << "making a reader sends nothing";

    // The database and schema set after the reader was made are the ones bound, "shop" then "dbo".
    info.SetSchema("dbo");
    info.SetDatabase("shop");
    server.Answer("select t.TABLE_NAME from INFORMATION_SCHEMA.TABLES t  where t.TABLE_CATALOG=@P1 and "
                  "t.TABLE_SCHEMA=@P2 AND t.TABLE_TYPE='BASE TABLE' order by TABLE_NAME",
                  {"shop", "dbo"}, Rows({"TABLE_NAME"}, {{"b"}, {"A"}}));
    // The free GetTablenames reaches the SQL Server statement, and the server's "b", "A" come back
    // as "A", "b".
    EXPECT_EQ(GetTablenames(info)->Items(), (Strings{"A", "b"}));
}

}  // namespace
