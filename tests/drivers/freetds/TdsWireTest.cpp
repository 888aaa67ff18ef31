/*
 * Runs a real driver Connection against ScriptedTdsServer. The server records each request as text
 * ("SQL ..." for batches, "RPC ..." for procedure calls) and replies with whatever Answer builds
 * from the tdsscript helpers. ScriptedSqlServer's Answer gives default replies, and derived
 * fixtures override it for the statements under test. Tests call Open first, then check both what
 * the driver returns and the exact requests it sent.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FreeTdsDriver.h"
#include "ScriptedTdsServer.h"

namespace drivers::freetds {
namespace {

using namespace tdsscript;

// rfind starting at 0 can only match at position 0, so this is a prefix test.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The recorded answers of a server: what most statements get, with the test's own
// answers for the statements it is about.
class ScriptedSqlServer : public ::testing::Test {
protected:
    // server_ is declared before connection_, so it exists when the connection is created. The
    // lambda's virtual Answer call reaches a derived override because requests only arrive once a
    // test calls Open, after construction has finished.
    ScriptedSqlServer()
        : server_([this](const Request& request) { return Answer(request); }), connection_(CreateConnection()) {}

    virtual std::string Answer(const Request& request) {
        // The describe RPC gets describe_, which PreparedOnTheServer can replace. Any other RPC
        // reports one affected row, which is why prepared Execute returns 1.
        if (StartsWith(request, "RPC sp_describe_undeclared_parameters")) return describe_;
        if (StartsWith(request, "RPC ")) return DoneInProc(0x11, 1) + ProcedureEnd();
        // @@TRANCOUNT is answered with tranCount_. A test sets it to 0 to act as a server that has
        // already ended the transaction.
        if (request == "SQL SELECT @@TRANCOUNT")
            return Columns({{"", IntType()}}) + Row({IntValue(tranCount_)}) + Done(0x10, 1);
        // A failing statement stays failing for every identical request until the test stops it.
        // All other batches finish with no rows.
        if (failing_ && request == "SQL " + failingSql_) return Error(failNumber_, 16, failText_) + Done(0x02);
        return Done(0x10, 0);
    }

    // Connects over loopback to the port the scripted server listens on. An empty database means
    // no USE request follows.
    void Open(const std::string& database = "") {
        ConnectParams params;
        params.host = "127.0.0.1";
        params.port = server_.Port();
        params.user = "sa";
        params.password = "secret";
        params.database = database;
        connection_->Open(params);
    }

    // The statements since Open, without the session set-up.
    std::vector<std::string> Sent() {
        // The first request is the session-settings batch Open always sends. Dropping it leaves
        // USE, if any, and the test's own statements.
        std::vector<std::string> sent = server_.Requests();
        sent.erase(sent.begin());
        return sent;
    }

    void FailWith(const std::string& sql, int number, const std::string& text) {
        failing_ = true;
        failingSql_ = sql;
        failNumber_ = number;
        failText_ = text;
    }

    ScriptedTdsServer server_;
    std::unique_ptr<Connection> connection_;
    // By default the describe RPC fails with an error, so Prepare has no suggested types.
    // WithoutADescriptionParametersAreDeclaredFromTheirValues relies on this.
    std::string describe_ = Error(11508, 16, "The undeclared parameter cannot be deduced.") + Done(0x02);
    int tranCount_ = 1;
    bool failing_ = false;
    std::string failingSql_;
    int failNumber_ = 0;
    std::string failText_;
};

TEST_F(ScriptedSqlServer, OpensWithTheSessionSettingsAndTheExactDatabase) {
    Open("[Sales]]2024]");
    EXPECT_TRUE(connection_->IsOpen());
    const std::vector<Request> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Exactly two requests: the settings batch and a USE of the already-bracketed name, passed
    // through unchanged.
    EXPECT_TRUE(StartsWith(requests[0], "SQL SET TEXTSIZE 2147483647; SET ANSI_NULLS ON;")) << requests[0];
    EXPECT_NE(requests[0].find("SET ANSI_WARNINGS ON"), std::string::npos) << "a too long value must fail, not shrink";
    EXPECT_EQ(requests[1], "SQL USE [Sales]]2024]");
}

class RowsFromTheServer : public ScriptedSqlServer {
protected:
    // Only SELECT * FROM t gets this scripted result, with four columns and two rows. Every other
    // request falls back to the base answers.
    std::string Answer(const Request& request) override {
        if (request != "SQL SELECT * FROM t") return ScriptedSqlServer::Answer(request);
        // Bytes past the table stay zero, filling the 16-byte magnitude.
        std::string magnitude(16, '\0');  // 123456789012345678901234, little-endian
        const unsigned char bytes[] = {0xf2, 0xaf, 0x96, 0x6c, 0xa0, 0x10, 0x1f, 0x9b, 0x24, 0x1a};
        for (size_t i = 0; i < sizeof bytes; ++i) magnitude[i] = static_cast<char>(bytes[i]);
        Column id{"id", IntType(), 0x10};  // not nullable, identity
        // DecimalType(38,4) puts the point four digits from the right. With the sign flag true,
        // 123456789012345678901234 reads as -12345678901234567890.1234.
        return Columns({id, {"name", NVarCharType(100)}, {"note", NVarCharType(100)}, {"amount", DecimalType(38, 4)}}) +
               Row({IntValue(-42), NVarCharValue("h\xc3\xa9\xf0\x9f\x98\x80"), NullValue16(),
                    DecimalValue(true, magnitude)}) +
               Row({IntValue(7), NVarCharValue(""), NVarCharValue("x"), DecimalValue(false, std::string(16, '\0'))}) +
               Done(0x10, 2);
    }
};

TEST_F(RowsFromTheServer, ArriveTypedAndExact) {
    Open();
    auto result = connection_->Execute("SELECT * FROM t");
    const std::vector<ColumnInfo>& columns = result->Columns();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].fieldType, ftAutoInc);
    EXPECT_FALSE(columns[0].nullable);
    EXPECT_TRUE(columns[0].readOnly);
    EXPECT_EQ(columns[1].fieldType, ftWideString);
    // NVarCharType(100) is a byte length. Two bytes per character give size 50 and the native type
    // nvarchar(50).
    EXPECT_EQ(columns[1].size, 50);
    EXPECT_EQ(columns[1].nativeType, "nvarchar(50)");
    EXPECT_EQ(columns[3].fieldType, ftFMTBcd);
    EXPECT_EQ(columns[3].precision, 38);
    EXPECT_EQ(columns[3].scale, 4);

    std::vector<TVariant> row;
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row[0], TVariant(int64_t{-42}));
    EXPECT_EQ(row[1], TVariant("h\xc3\xa9\xf0\x9f\x98\x80"));
    EXPECT_TRUE(row[2].IsNull());
    EXPECT_EQ(row[3], TVariant(TDecimal{"-12345678901234567890.1234"}));
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(row[1], TVariant("")) << "empty text is not NULL";
    // An all-zero magnitude at scale 4 keeps its scale as 0.0000.
    EXPECT_EQ(row[3], TVariant(TDecimal{"0.0000"}));
    EXPECT_FALSE(result->Next(row));
}

TEST_F(ScriptedSqlServer, AFailedStatementCarriesTheServersErrorAndTheConnectionGoesOn) {
    Open();
    FailWith("SELECT * FROM missing", 208, "Invalid object name 'missing'.");
    try {
        connection_->Execute("SELECT * FROM missing");
        FAIL() << "a failed statement reported success";
    } catch (const DriverError& e) {
        EXPECT_STREQ(e.what(), "Invalid object name 'missing'.");
        EXPECT_EQ(e.Code(), "208");
    }
    EXPECT_NO_THROW(connection_->Execute("SELECT 1"));
    EXPECT_TRUE(connection_->IsOpen());
}

// Traces the rules. In autocommit, a statement goes alone. SetAutoCommit(false) sends nothing, and
// BEGIN goes out just before the next statement. ReleaseSavepoint and a Commit with nothing open
// send nothing. Rollback is sent as a conditional IF @@TRANCOUNT > 0 ROLLBACK.
TEST_F(ScriptedSqlServer, TransactionsBeginWithTheFirstStatementAndEndWithCommitOrRollback) {
    Open();
    connection_->Execute("INSERT INTO t VALUES (1)");
    connection_->SetAutoCommit(false);
    connection_->Execute("INSERT INTO t VALUES (2)");
    connection_->Savepoint("before_three");
    connection_->Execute("INSERT INTO t VALUES (3)");
    connection_->RollbackToSavepoint("before_three");
    connection_->ReleaseSavepoint("before_three");
    connection_->Commit();
    connection_->Commit();
    connection_->Execute("INSERT INTO t VALUES (4)");
    connection_->Rollback();
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "SQL INSERT INTO t VALUES (1)",
                          "SQL BEGIN TRANSACTION",
                          "SQL INSERT INTO t VALUES (2)",
                          "SQL SAVE TRANSACTION before_three",
                          "SQL INSERT INTO t VALUES (3)",
                          "SQL ROLLBACK TRANSACTION before_three",
                          "SQL COMMIT TRANSACTION",
                          "SQL BEGIN TRANSACTION",
                          "SQL INSERT INTO t VALUES (4)",
                          "SQL IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION",
                      }));
}

TEST_F(ScriptedSqlServer, WorkAfterTheServerDroppedTheTransactionIsRefusedUntilRollback) {
    Open();
    connection_->SetAutoCommit(false);
    connection_->Execute("INSERT INTO t VALUES (1)");
    FailWith("INSERT INTO t VALUES (2)", 1205,
             "Transaction (Process ID 52) was deadlocked and has been chosen as the "
             "deadlock victim. Rerun the transaction.");
    // Sets @@TRANCOUNT to 0 to match the server ending the transaction as the deadlock victim.
    tranCount_ = 0;
    EXPECT_THROW(connection_->Execute("INSERT INTO t VALUES (2)"), DriverError);
    // Once the transaction is gone, the driver refuses further work and commit without sending
    // them. Only Rollback clears that state.
    EXPECT_THROW(connection_->Execute("INSERT INTO t VALUES (3)"), DriverError) << "would commit on its own";
    EXPECT_THROW(connection_->Commit(), DriverError) << "row 1 is gone: a commit must not report success";
    connection_->Rollback();
    tranCount_ = 1;
    connection_->Execute("INSERT INTO t VALUES (3)");
    const std::vector<std::string> sent = Sent();
    // INSERT 3 reaches the server only once, after Rollback. It is preceded by a fresh BEGIN,
    // since autocommit is still off.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "SQL INSERT INTO t VALUES (3)"), 1);
    EXPECT_EQ(sent[sent.size() - 2], "SQL BEGIN TRANSACTION");
}

class PreparedOnTheServer : public ScriptedSqlServer {
protected:
    // sp_describe_undeclared_parameters as SQL Server answers it for the test's statement.
    void DescribeParameters(const std::vector<std::pair<std::string, std::string>>& parameters) {
        // Replaces the describe answer with a three-column result, one row per parameter. Ordinals
        // are pre-incremented, so they start at 1. The row count goes into the done-in-proc token.
        describe_ = Columns({{"parameter_ordinal", IntType()},
                             {"name", NVarCharType(256)},
                             {"suggested_system_type_name", NVarCharType(512)}});
        int ordinal = 0;
        for (const auto& [name, type] : parameters)
            describe_ += Row({IntValue(++ordinal), NVarCharValue(name), NVarCharValue(type)});
        describe_ += DoneInProc(0x11, parameters.size()) + ProcedureEnd();
    }
};

TEST_F(PreparedOnTheServer, ValuesTravelAsTypedParametersNeverAsSqlText) {
    Open();
    DescribeParameters({{"@P1", "int"}, {"@P2", "varchar(20)"}, {"@P3", "varbinary(50)"}, {"@P4", "decimal(10,2)"}});
    auto statement = connection_->Prepare("INSERT INTO t VALUES (@P1, @P2, @P3, @P4)");
    // ParamCount comes from the statement's markers, and Prepare sends the describe RPC once. Each
    // Execute then sends one sp_executesql call.
    EXPECT_EQ(statement->ParamCount(), 4);
    EXPECT_EQ(statement->Execute(
                  {TVariant(int64_t{7}), TVariant("it's h\xc3\xa9"), TVariant(), TVariant(TDecimal{"-12.50"})}),
              1);
    EXPECT_EQ(statement->Execute(
                  {TVariant(int64_t{-1}), TVariant(""), TVariant(TBytes{std::string("\0\xff", 2)}), TVariant()}),
              1);
    statement->Execute({TVariant(), TVariant("x"), TVariant(TBytes{}), TVariant(TDecimal{"0"})});
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "RPC sp_describe_undeclared_parameters @tsql=e7:N'INSERT INTO t VALUES (@P1, @P2, @P3, @P4)'");
    // The suggested varchar(20) and varbinary(50) widen to their max forms, as
    // WidenedParameterType does. Declarations are the same for every execution.
    const std::string declarations = "@params=e7:N'@P1 int, @P2 nvarchar(max), @P3 varbinary(max), @P4 decimal(10,2)'";
    EXPECT_EQ(sent[1], "RPC sp_executesql @stmt=e7:N'INSERT INTO t VALUES (@P1, @P2, @P3, @P4)' " + declarations +
                           " @P1=26:0700000000000000 @P2=e7:N'it's h\xc3\xa9' @P3=a5:NULL"
                           " @P4=6a:00e2040000000000000000000000000000");
    // DB-Library sends an empty string as NULL: the empty value's marker becomes the constant.
    EXPECT_EQ(sent[2], "RPC sp_executesql @stmt=e7:N'INSERT INTO t VALUES (@P1, N'', @P3, @P4)' " + declarations +
                           " @P1=26:ffffffffffffffff @P2=e7:NULL @P3=a5:00ff @P4=e7:NULL");
    // NULLs and emptied parameters travel as a type the server turns into the declared one.
    EXPECT_EQ(sent[3], "RPC sp_executesql @stmt=e7:N'INSERT INTO t VALUES (@P1, @P2, 0x, @P4)' " + declarations +
                           " @P1=e7:NULL @P2=e7:N'x' @P3=a5:NULL @P4=6a:0100000000000000000000000000000000");
}

TEST_F(PreparedOnTheServer, WithoutADescriptionParametersAreDeclaredFromTheirValues) {
    Open();
    auto statement = connection_->Prepare("UPDATE t SET d = @P2 WHERE id = @P1");
    EXPECT_EQ(statement->ParamCount(), 2);
    // The marker order in the text differs from the value order. Values bind by marker number, so
    // @P1 takes true and becomes bit, and @P2 takes the datetime and becomes datetime2(7).
    statement->Execute({TVariant(true), TVariant(TDateTime{TDate{2024, 2, 29}, TTime{13, 45, 7, 123456}})});
    statement->Execute({TVariant(false), TVariant()});
    const std::vector<std::string> sent = Sent();
    // Three requests: the describe attempt that got the default error, then two executions.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], "RPC sp_executesql @stmt=e7:N'UPDATE t SET d = @P2 WHERE id = @P1'"
                       " @params=e7:N'@P1 bit, @P2 datetime2(7)' @P1=68:01 @P2=2a:008a8b447380460b");
    EXPECT_EQ(sent[2], "RPC sp_executesql @stmt=e7:N'UPDATE t SET d = @P2 WHERE id = @P1'"
                       " @params=e7:N'@P1 bit, @P2 datetime2(7)' @P1=68:00 @P2=2a:NULL")
        << "a NULL keeps the type its parameter had";
}

TEST_F(PreparedOnTheServer, LongTextsAndBytesTravelWhole) {
    Open();
    DescribeParameters({{"@P1", "nvarchar(max)"}, {"@P2", "varbinary(max)"}});
    auto statement = connection_->Prepare("INSERT INTO t VALUES (@P1, @P2)");
    // 5000 ASCII bytes plus a four-byte character, and 9000 zero bytes. These appear as 18000 hex
    // zeros, two per byte, so neither value may be cut short.
    const std::string text = std::string(5000, 'x') + "\xf0\x9f\x98\x80";
    const std::string bytes(9000, '\0');
    statement->Execute({TVariant(text), TVariant(TBytes{bytes})});
    const std::string sent = Sent().back();
    EXPECT_NE(sent.find(" @P1=e7:N'" + text + "' "), std::string::npos);
    EXPECT_NE(sent.find(" @P2=a5:" + std::string(18000, '0')), std::string::npos);
}

TEST_F(PreparedOnTheServer, AWrongNumberOfValuesIsRefusedBeforeAnythingIsSent) {
    Open();
    auto statement = connection_->Prepare("DELETE FROM t WHERE id = @P1");
    // The one remaining request is the describe RPC from Prepare, so the count check sends
    // nothing.
    EXPECT_THROW(statement->Execute({}), DriverError);
    EXPECT_EQ(Sent().size(), 1u);
}

}  // namespace
}  // namespace drivers::freetds
