#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FreeTdsDriver.h"
#include "sys/DynamicLibrary.h"

namespace drivers::freetds {
namespace {

// A loopback port nothing listens on (taken from the system, then let go).
int UnusedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(TdsConnection, AMissingClientLibraryIsNamedWithTheServerKind) {
    auto connection = CreateConnection();
    ConnectParams params;
    params.host = "127.0.0.1";
    params.libraryPath = "/nonexistent/libsybdb.so.5";
    try {
        connection->Open(params);
        FAIL() << "opened without a client library";
    } catch (const sys::LibraryLoadError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("SQL Server client library \"/nonexistent/libsybdb.so.5\" could not be loaded: ", 0), 0u)
            << message;
        EXPECT_NE(message.find("No such file"), std::string::npos) << "the loader's own reason: " << message;
    }
    EXPECT_FALSE(connection->IsOpen());
}

TEST(TdsConnection, ARefusedPortGivesTheLibrarysOwnMessage) {
    auto connection = CreateConnection();
    ConnectParams params;
    params.host = "127.0.0.1";
    params.port = UnusedLoopbackPort();
    params.user = "sa";
    params.password = "secret";
    try {
        connection->Open(params);
        FAIL() << "connected to a port nothing listens on";
    } catch (const DriverError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Unable to connect"), std::string::npos) << message;
        EXPECT_NE(message.find("Connection refused"), std::string::npos) << message;
        EXPECT_EQ(e.Code(), "20009");
        EXPECT_EQ(message.find("secret"), std::string::npos) << "the password must not appear";
    }
    EXPECT_FALSE(connection->IsOpen());
}

TEST(TdsConnection, WorkOnAClosedConnectionFailsClearly) {
    auto connection = CreateConnection();
    EXPECT_EQ(connection->Kind(), ServerKind::MsSql);
    EXPECT_TRUE(connection->AutoCommit());
    EXPECT_EQ(connection->ParameterMarker(0), "@P1");
    EXPECT_EQ(connection->ParameterMarker(11), "@P12");
    EXPECT_THROW(connection->Execute("SELECT 1"), DriverError);
    EXPECT_THROW(connection->Prepare("SELECT @P1"), DriverError);
    EXPECT_THROW(connection->Commit(), DriverError);
    connection->Close();
}

}  // namespace
}  // namespace drivers::freetds
