/*
 * Checks that the PostgreSQL test server hands out a fresh, empty UTF8 database for each call and
 * refuses a wrong password. Connect and QueryValue use libpq; the connection is owned by a
 * unique_ptr that calls PQfinish, and QueryValue reads the first field of a one-row result as
 * text.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "TestServers.h"

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// PQconnectdbParams takes parallel null-terminated key and value arrays, so the port string is
// kept in a local that outlives the call; passing 0 takes dbname literally rather than as a
// connection string, and a connection object comes back even on failure, for the caller to check.
Connection Connect(const std::string& database, const std::string& password) {
    const auto& server = testsupport::PostgreSql();
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const std::string port = std::to_string(server.port);
    const char* values[] = {server.host.c_str(), port.c_str(),     server.user.c_str(),
                            password.c_str(),    database.c_str(), nullptr};
    return Connection(PQconnectdbParams(keys, values, 0), &PQfinish);
}

std::string QueryValue(PGconn* connection, const char* sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql), &PQclear);
    // After a failed query, PQntuples reports no rows, so an empty string comes back along with
    // the recorded failure.
    EXPECT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(connection);
    // Only a result with exactly one row yields a value.
    return PQntuples(result.get()) == 1 ? PQgetvalue(result.get(), 0, 0) : "";
}

TEST(PostgreSqlServer, AnswersInANewUtf8DatabaseOfItsOwn) {
    const std::string first = testsupport::NewPostgreSqlDatabase("servers");
    const std::string second = testsupport::NewPostgreSqlDatabase("servers");
    EXPECT_NE(first, second);

    Connection connection = Connect(first, testsupport::PostgreSql().password);
    ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    EXPECT_EQ(QueryValue(connection.get(), "SELECT 1"), "1");
    EXPECT_EQ(QueryValue(connection.get(), "SELECT current_database()"), first);
    EXPECT_EQ(QueryValue(connection.get(), "SHOW server_encoding"), "UTF8");
    // No tables in the public schema shows the database is new and empty.
    EXPECT_EQ(QueryValue(connection.get(), "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
}

TEST(PostgreSqlServer, RefusesAWrongPassword) {
    const auto& server = testsupport::PostgreSql();
    Connection connection = Connect(server.database, server.password + "x");
    EXPECT_EQ(PQstatus(connection.get()), CONNECTION_BAD);
    // The refusal is recognised by the text of the message, since libpq reports a failed
    // connection as a message.
    EXPECT_NE(std::string(PQerrorMessage(connection.get())).find("password authentication failed"), std::string::npos)
        << PQerrorMessage(connection.get());
}

}  // namespace
