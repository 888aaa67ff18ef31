#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MyTestSupport.h"
#include "sys/DynamicLibrary.h"

namespace {

using mytest::MyTest;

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

drivers::DriverError OpenFailure(const drivers::ConnectParams& params) {
    auto connection = drivers::mysql::CreateConnection();
    try {
        connection->Open(params);
    } catch (const drivers::DriverError& e) {
        EXPECT_FALSE(connection->IsOpen());
        return e;
    }
    return drivers::DriverError("opened");
}

TEST(MyOpen, ServerRefusalsCarryTheServersMessageAndCode) {
    drivers::ConnectParams refused = mytest::Params("");
    refused.port = RefusedPort();
    drivers::ConnectParams wrongPassword = mytest::Params("");
    wrongPassword.password += "-wrong";
    drivers::ConnectParams missingDatabase = mytest::Params("no_such_database_here");

    struct Case {
        drivers::ConnectParams params;
        const char* message;
        const char* code;
    };
    for (const Case& c : {Case{refused, "Can't connect to server on '127.0.0.1'", "2002"},
                          Case{wrongPassword, "Access denied for user", "1045"},
                          Case{missingDatabase, "Unknown database 'no_such_database_here'", "1049"}}) {
        drivers::DriverError error = OpenFailure(c.params);
        EXPECT_THAT(error.what(), ::testing::HasSubstr(c.message));
        EXPECT_EQ(error.Code(), c.code) << error.what();
    }
}

TEST(MyOpen, MissingClientLibraryIsNamed) {
    drivers::ConnectParams params = mytest::Params("");
    params.libraryPath = "/nonexistent/libmariadb-missing.so";
    auto connection = drivers::mysql::CreateConnection();
    try {
        connection->Open(params);
        FAIL() << "opened without a client library";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("MySQL/MariaDB client library "
                                                    "\"/nonexistent/libmariadb-missing.so\" could not be loaded: "));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("No such file"));
    }
}

TEST(MyOpen, SessionSpeaksUtf8mb4) {
    auto connection = mytest::Open("");
    EXPECT_EQ(mytest::Scalar(*connection, "SELECT @@character_set_client"), TVariant("utf8mb4"));
    EXPECT_EQ(mytest::Scalar(*connection, "SELECT @@character_set_results"), TVariant("utf8mb4"));
}

TEST_F(MyTest, InvalidSqlRaisesTheServersMessageAndCode) {
    try {
        db->Execute("SELEC 1");
        FAIL() << "invalid SQL ran";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("You have an error in your SQL syntax"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("SQLSTATE 42000"));
        EXPECT_EQ(e.Code(), "1064");
    }
    try {
        db->Prepare("SELECT * FROM no_such_table");
        FAIL() << "prepared a statement on a missing table";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("no_such_table' doesn't exist"));
        EXPECT_EQ(e.Code(), "1146");
    }
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 'still usable'"), TVariant("still usable"));
}

TEST_F(MyTest, LocalFilesAreNotOfferedToTheServer) {
    db->Execute("CREATE TABLE loaded (v text)");
    EXPECT_THROW(db->Execute("LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE loaded"), drivers::DriverError);
    EXPECT_EQ(mytest::Scalar(*db, "SELECT count(*) FROM loaded"), TVariant(int64_t{0}));
}

}  // namespace
