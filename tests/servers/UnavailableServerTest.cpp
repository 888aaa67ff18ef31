#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "TestServers.h"

namespace {

// The settings file in unavailable/ records a PostgreSQL start failure and nothing at
// all for MariaDB; tests using either must fail with a reason, never pass or skip.
TEST(UnavailableServer, EveryAccessFailsWithTheReason) {
    const struct {
        const char* name;
        std::function<void()> access;
        const char* reason;
    } cases[] = {
        {"PostgreSql", [] { testsupport::PostgreSql(); },
         "PostgreSQL test server is not available: initdb failed (exit 1)\ninitdb: error"},
        {"NewPostgreSqlDatabase", [] { testsupport::NewPostgreSqlDatabase("x"); },
         "PostgreSQL test server is not available: initdb failed"},
        {"MariaDb", [] { testsupport::MariaDb(); }, "MariaDB test server is not available: no settings for it"},
    };
    for (const auto& c : cases) {
        try {
            c.access();
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

}  // namespace
