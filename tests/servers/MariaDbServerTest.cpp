/*
 * Checks that the MariaDB test server hands out a fresh, empty utf8mb4 database for each call and
 * refuses a wrong password with ER_ACCESS_DENIED_ERROR. Connect and QueryValue use the C client;
 * the handle is owned by a unique_ptr that calls mysql_close, and QueryValue reads the first
 * column of the first row as text.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <mysql.h>
#include <mysqld_error.h>

#include "TestServers.h"

namespace {

using Connection = std::unique_ptr<MYSQL, decltype(&mysql_close)>;

// Returns the handle also when the connection failed, so its error can be examined.
Connection Connect(const std::string& database, const std::string& password, bool* connected) {
    const auto& server = testsupport::MariaDb();
    Connection connection(mysql_init(nullptr), &mysql_close);
    *connected = mysql_real_connect(connection.get(), server.host.c_str(), server.user.c_str(), password.c_str(),
                                    database.c_str(), static_cast<unsigned int>(server.port), nullptr, 0) != nullptr;
    return connection;
}

std::string QueryValue(MYSQL* connection, const char* sql) {
    // A failed query records a failure and returns an empty string, so the caller's comparison
    // fails too, with the query text in the log.
    if (mysql_query(connection, sql) != 0) {
        ADD_FAILURE() << sql << ": " << mysql_error(connection);
        return "";
    }
    // mysql_store_result gives null for a statement without a result set, and then no row is read.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(connection), &mysql_free_result);
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    // An SQL NULL arrives as a null row[0] and reads as empty, the same as no row at all.
    return row && row[0] ? row[0] : "";
}

TEST(MariaDbServer, AnswersInANewUtf8mb4DatabaseOfItsOwn) {
    const std::string first = testsupport::NewMariaDbDatabase("servers");
    const std::string second = testsupport::NewMariaDbDatabase("servers");
    EXPECT_NE(first, second);

    bool connected = false;
    Connection connection = Connect(first, testsupport::MariaDb().password, &connected);
    ASSERT_TRUE(connected) << mysql_error(connection.get());
    EXPECT_EQ(QueryValue(connection.get(), "SELECT 1"), "1");
    EXPECT_EQ(QueryValue(connection.get(), "SELECT DATABASE()"), first);
    EXPECT_EQ(QueryValue(connection.get(), "SELECT @@character_set_database"), "utf8mb4");
    // A count of 0 tables in the current schema shows the database is new and empty.
    EXPECT_EQ(
        QueryValue(connection.get(), "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()"),
        "0");
}

TEST(MariaDbServer, RefusesAWrongPassword) {
    const auto& server = testsupport::MariaDb();
    bool connected = true;
    Connection connection = Connect(server.database, server.password + "x", &connected);
    EXPECT_FALSE(connected);
    EXPECT_EQ(mysql_errno(connection.get()), static_cast<unsigned int>(ER_ACCESS_DENIED_ERROR))
        << mysql_error(connection.get());
}

}  // namespace
