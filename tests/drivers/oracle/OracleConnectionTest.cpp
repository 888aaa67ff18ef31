/*
 * Checks how the Oracle connection reports a client library that cannot be loaded, and how a
 * connection that was never opened answers. OpenFailure opens with fixed parameters and returns
 * the load error's text, or "opened" if Open succeeds. The load tests compare that text with the
 * reason sys::DynamicLibrary itself gives for the same path. The default-library test skips itself
 * where a client library loads.
 */
#include <gtest/gtest.h>

#include "OciApi.h"
#include "OracleDriver.h"

namespace drivers::oracle {
namespace {

// Returns what() of the LibraryLoadError thrown by Open, after checking that the connection stayed
// closed; any other exception from Open propagates and fails the calling test.
std::string OpenFailure(const std::string& libraryPath) {
    auto connection = CreateConnection();
    ConnectParams params;
    params.host = "127.0.0.1";
    params.port = 1521;
    params.database = "XE";
    params.user = "scott";
    params.password = "tiger";
    params.libraryPath = libraryPath;
    try {
        connection->Open(params);
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_FALSE(connection->IsOpen());
        return e.what();
    }
    return "opened";
}

TEST(OracleConnection, AMissingClientLibraryIsNamedWithTheServerKind) {
    const std::string message = OpenFailure("/nonexistent/libclntsh.so");
    EXPECT_EQ(message.rfind("Oracle client library \"/nonexistent/libclntsh.so\" could not be loaded: ", 0), 0u)
        << message;
    std::string reason;
    try {
        sys::DynamicLibrary library("/nonexistent/libclntsh.so");
    } catch (const sys::LibraryLoadError& e) {
        const std::string text = e.what();
        // Takes the loader's reason: the text after the first quote-colon-space, which closes the
        // quoted path.
        reason = text.substr(text.find("\": ") + 3);
    }
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(message.find(reason), std::string::npos) << "the loader's own reason: " << message;
}

TEST(OracleConnection, WithoutAnInstalledClientTheDefaultLibraryGivesTheSameClearError) {
    // Loading the default name succeeds only where a client is installed; there Open would not
    // fail, so the test skips.
    try {
        sys::DynamicLibrary installed(DefaultOciLibraryName());
        GTEST_SKIP() << "an Oracle client is installed here";
    } catch (const sys::LibraryLoadError&) {
    }
    // An empty libraryPath makes Open fall back to DefaultOciLibraryName(), as the expected prefix
    // shows.
    const std::string message = OpenFailure("");
    EXPECT_EQ(message.rfind(
                  std::string("Oracle client library \"") + DefaultOciLibraryName() + "\" could not be loaded: ", 0),
              0u)
        << message;
}

TEST(OracleConnection, WorkOnAClosedConnectionFailsClearly) {
    auto connection = CreateConnection();
    EXPECT_EQ(connection->Kind(), ServerKind::Oracle);
    EXPECT_TRUE(connection->AutoCommit());
    // Markers are 1-based: index 0 gives :1 and index 9 gives :10.
    EXPECT_EQ(connection->ParameterMarker(0), ":1");
    EXPECT_EQ(connection->ParameterMarker(9), ":10");
    EXPECT_THROW(connection->Execute("SELECT 1 FROM dual"), DriverError);
    EXPECT_THROW(connection->Prepare("SELECT :1 FROM dual"), DriverError);
    EXPECT_THROW(connection->Rollback(), DriverError);
    connection->Close();
}

}  // namespace
}  // namespace drivers::oracle
