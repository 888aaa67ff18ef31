#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PgTestSupport.h"
#include "sys/DynamicLibrary.h"

namespace {

using pgtest::PgTest;

// A loopback port nothing listens on: bound and released again.
int RefusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

std::string OpenFailure(const drivers::ConnectParams& params) {
    auto connection = drivers::postgresql::CreateConnection();
    try {
        connection->Open(params);
    } catch (const std::exception& e) {
        EXPECT_FALSE(connection->IsOpen());
        return e.what();
    }
    return "opened";
}

TEST(PgOpen, ServerRefusalsCarryTheServersMessage) {
    const std::string database = testsupport::PostgreSql().database;
    drivers::ConnectParams refused = pgtest::Params(database);
    refused.port = RefusedPort();
    drivers::ConnectParams wrongPassword = pgtest::Params(database);
    wrongPassword.password += "-wrong";
    drivers::ConnectParams missingDatabase = pgtest::Params("no_such_database_here");

    EXPECT_THAT(OpenFailure(refused), ::testing::HasSubstr("Connection refused"));
    EXPECT_THAT(OpenFailure(wrongPassword), ::testing::HasSubstr("password authentication failed"));
    EXPECT_THAT(OpenFailure(missingDatabase),
                ::testing::HasSubstr("database \"no_such_database_here\" does not exist"));
}

TEST(PgOpen, MissingClientLibraryIsNamed) {
    drivers::ConnectParams params = pgtest::Params("postgres");
    params.libraryPath = "/nonexistent/libpq-missing.so";
    auto connection = drivers::postgresql::CreateConnection();
    try {
        connection->Open(params);
        FAIL() << "opened without a client library";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("PostgreSQL client library \"/nonexistent/libpq-missing.so\" "
                                                    "could not be loaded: "));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("No such file"));
    }
}

TEST(PgOpen, LibpqPropertiesArePassedThrough) {
    drivers::ConnectParams params = pgtest::Params(testsupport::PostgreSql().database);
    params.properties = {{"application_name", "tabulon-test"}, {"NotALibpqKeyword", "ignored"}};
    auto connection = drivers::postgresql::CreateConnection();
    connection->Open(params);
    EXPECT_EQ(pgtest::Scalar(*connection, "SHOW application_name"), TVariant("tabulon-test"));
    EXPECT_EQ(pgtest::Scalar(*connection, "SHOW client_encoding"), TVariant("UTF8"));
}

TEST_F(PgTest, InvalidSqlRaisesTheServersMessageAndCode) {
    try {
        db->Execute("SELEC 1");
        FAIL() << "invalid SQL ran";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("syntax error at or near \"SELEC\""));
        EXPECT_EQ(e.Code(), "42601");
    }
    // a query of tables is described before it runs: its failure is still the server's own
    try {
        db->Execute("SELECT * FROM no_such_table");
        FAIL() << "a query of a missing table ran";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("\"no_such_table\" does not exist"));
        EXPECT_EQ(e.Code(), "42P01");
    }
    EXPECT_THROW(db->Prepare("SELECT * FROM no_such_table"), drivers::DriverError);
    EXPECT_THROW(db->Execute("SELECT 1; SELECT 1/0; SELECT 2"), drivers::DriverError);
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT 'still usable'"), TVariant("still usable"));
}

TEST_F(PgTest, CopyFromClientIsRefusedWithoutHanging) {
    db->Execute("CREATE TABLE copied (v int)");
    EXPECT_THROW(db->Execute("COPY copied FROM STDIN"), drivers::DriverError);
    EXPECT_THROW(db->Execute("COPY copied TO STDOUT"), drivers::DriverError);
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT count(*) FROM copied"), TVariant(int64_t{0}));
}

}  // namespace
