// Bad input raises DriverError (or LibraryLoadError) with Firebird's own message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ibase.h>

#include "FirebirdTestDatabase.h"
#include "TestServers.h"
#include "sys/DynamicLibrary.h"

namespace {

using firebirdtest::Access;
using ::testing::HasSubstr;

std::string OpenError(const drivers::ConnectParams& params, std::string* code = nullptr) {
    auto connection = drivers::firebird::CreateConnection();
    try {
        connection->Open(params);
    } catch (const drivers::DriverError& e) {
        if (code) *code = e.Code();
        EXPECT_FALSE(connection->IsOpen());
        return e.what();
    }
    ADD_FAILURE() << "opened " << params.database;
    return {};
}

TEST(FirebirdErrors, ConnectingFailsWithTheServersMessage) {
    const std::string existing = testsupport::NewFirebirdDatabase("errors");
    std::string code;

    drivers::ConnectParams wrongPassword = firebirdtest::Params(Access::Server, existing);
    wrongPassword.password = "not-" + wrongPassword.password;
    std::string message = OpenError(wrongPassword, &code);
    EXPECT_THAT(message, HasSubstr("password"));
    EXPECT_THAT(message, ::testing::Not(HasSubstr(wrongPassword.password)));
    EXPECT_EQ(code, std::to_string(isc_login));

    drivers::ConnectParams refused = firebirdtest::Params(Access::Server, existing);
    refused.port = 1;  // nothing listens there
    message = OpenError(refused, &code);
    EXPECT_THAT(message, HasSubstr("127.0.0.1"));
    EXPECT_FALSE(code.empty());

    const std::string missing = firebirdtest::NewDatabasePath(Access::Embedded, "missing");
    message = OpenError(firebirdtest::Params(Access::Embedded, missing));
    EXPECT_THAT(message, HasSubstr(missing));
    EXPECT_THAT(OpenError(firebirdtest::Params(Access::Server, missing)), HasSubstr(missing));
}

TEST(FirebirdErrors, AFailedCreateNeverShowsThePassword) {
    drivers::ConnectParams params = firebirdtest::Params(Access::Server, "/no/such/folder/new.fdb");
    params.properties.emplace_back("CreateNewDatabase", firebirdtest::CreateStatement(params));
    const std::string message = OpenError(params);
    EXPECT_THAT(message, HasSubstr("/no/such/folder/new.fdb"));
    EXPECT_THAT(message, ::testing::Not(HasSubstr(params.password)));

    // A malformed statement is quoted back near the error, password and all.
    params = firebirdtest::Params(Access::Embedded, firebirdtest::NewDatabasePath(Access::Embedded, "never"));
    params.properties = {
        {"CreateNewDatabase", "CREATE DATABASE '" + params.database + "' PASSWORD 'Sec''ret' 'Sec''ret'"}};
    const std::string malformed = OpenError(params);
    EXPECT_THAT(malformed, HasSubstr("Token unknown"));
    EXPECT_THAT(malformed, ::testing::Not(HasSubstr("Sec")));
}

TEST(FirebirdErrors, AMissingClientLibraryIsNamed) {
    drivers::ConnectParams params = firebirdtest::Params(Access::Embedded, "/tmp/unused.fdb");
    params.libraryPath = "/nonexistent/libfbclient.so.2";
    auto connection = drivers::firebird::CreateConnection();
    try {
        connection->Open(params);
        ADD_FAILURE() << "opened without a client library";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Firebird"));
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/libfbclient.so.2"));
    }
}

TEST(FirebirdErrors, AFailedStatementLeavesTheConnectionUsable) {
    auto connection = firebirdtest::OpenNewDatabase(Access::Embedded, "badsql");
    try {
        connection->Execute("SELEC 1 FROM RDB$DATABASE");
        ADD_FAILURE() << "invalid SQL ran";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Token unknown"));
        EXPECT_THAT(e.what(), HasSubstr("SELEC"));
        EXPECT_FALSE(e.Code().empty());
    }
    EXPECT_THROW(connection->Execute("SELECT * FROM no_such_table"), drivers::DriverError);
    EXPECT_THROW(connection->Prepare("INSERT INTO no_such_table VALUES (?)"), drivers::DriverError);

    connection->Execute("CREATE TABLE t (v VARCHAR(3) NOT NULL)");
    auto insert = connection->Prepare("INSERT INTO t VALUES (?)");
    EXPECT_THROW(insert->Execute({"four"}), drivers::DriverError);           // too long
    EXPECT_THROW(insert->Execute({TVariant()}), drivers::DriverError);       // NOT NULL
    EXPECT_THROW(insert->Execute({"a", "b"}), drivers::DriverError);         // one too many
    EXPECT_THROW(insert->Execute({std::string(40000, 'x')}), drivers::DriverError);
    EXPECT_EQ(insert->Execute({"abc"}), 1);
    EXPECT_EQ(firebirdtest::Scalar(*connection, "SELECT v FROM t"), TVariant("abc"));

    connection->Execute("CREATE TABLE small (n SMALLINT)");
    auto small = connection->Prepare("INSERT INTO small VALUES (?)");
    EXPECT_THROW(small->Execute({int64_t{40000}}), drivers::DriverError);  // past SMALLINT
    EXPECT_EQ(small->Execute({int64_t{-32768}}), 1);
    EXPECT_EQ(firebirdtest::Scalar(*connection, "SELECT n FROM small"), TVariant(int64_t{-32768}));
}

}  // namespace
