// DatabaseExists asking a real server, with database names that a careless literal
// would let change the statement.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QdDbType.h"
#include "TestServers.h"

namespace {

// Fills a description with the server's host, port, user and password and the chosen database,
// using the same constructor flag that DescribeSqlite uses to get driver objects.
std::unique_ptr<TQdDbConnectionInfo> Describe(TQdDatabaseType kind, const testsupport::ServerSettings& server,
                                              const std::string& database) {
    auto info = std::make_unique<TQdDbConnectionInfo>(true);
    info->SetDbType(kind);
    info->SetServer(server.host);
    info->SetPort(server.port);
    info->SetUsername(server.user);
    info->SetPassword(server.password);
    info->SetDatabase(database);
    return info;
}

TEST(DatabaseExistsOnPostgreSql, AnswersFromTheCountOfMatchingDatabases) {
    const std::string database = testsupport::NewPostgreSqlDatabase("exists");
    const auto info = Describe(dtPostgreSql, testsupport::PostgreSql(), database);
    EXPECT_TRUE(DatabaseExists(*info, database));
    EXPECT_FALSE(DatabaseExists(*info, database + "_missing"));
    // This name would turn a naively quoted comparison into one that is always true, so it must be
    // looked up as plain text and found absent.
    EXPECT_FALSE(DatabaseExists(*info, "x' OR '1'='1"));
}

TEST(DatabaseExistsOnMariaDb, MatchesTheNameExactly) {
    const std::string database = testsupport::NewMariaDbDatabase("exists");
    const auto info = Describe(dtMySql, testsupport::MariaDb(), database);
    EXPECT_TRUE(DatabaseExists(*info, database));
    EXPECT_FALSE(DatabaseExists(*info, database + "_missing"));
    // "%" and "_" are no wildcards.
    EXPECT_FALSE(DatabaseExists(*info, database.substr(0, database.size() - 1) + "_"));
    EXPECT_FALSE(DatabaseExists(*info, database.substr(0, 3) + "%"));
    EXPECT_FALSE(DatabaseExists(*info, "x' OR '1'='1"));
    // This targets quoting that doubles quotes but keeps backslashes, which MariaDB's default mode
    // reads as escapes.
    EXPECT_FALSE(DatabaseExists(*info, "x\\' OR 1=1 OR '"));
}

TEST(DatabaseExistsOnMariaDb, FindsANameWithQuotesAndBackslashesInEitherEscapingMode) {
    const auto info = Describe(dtMySql, testsupport::MariaDb(), testsupport::NewMariaDbDatabase("exists"));
    // As a C++ literal this is five characters: o, a quote, b, one backslash and x.
    const std::string awkward = "o'b\\x";
    ExecuteSql("CREATE DATABASE IF NOT EXISTS `o'b\\x`", *info);
    // The empty mode leaves backslash escapes on and NO_BACKSLASH_ESCAPES makes a backslash plain,
    // so the lookup has to find the name under both.
    for (const char* mode : {"", "NO_BACKSLASH_ESCAPES"}) {
        ExecuteSql(std::string("SET SESSION sql_mode = '") + mode + "'", *info);
        EXPECT_TRUE(DatabaseExists(*info, awkward)) << mode;
        // This is o'b followed by two backslashes and x, and it must not be read as the
        // one-backslash name.
        EXPECT_FALSE(DatabaseExists(*info, "o'b\\\\x")) << mode;
    }
    // EXPECT failures do not end the test, so the extra database is still dropped after a failed
    // check.
    ExecuteSql("DROP DATABASE `o'b\\x`", *info);
}

}  // namespace
