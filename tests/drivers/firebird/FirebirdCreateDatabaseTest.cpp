// The create-on-connect statement reaches the connection's server, and its password is
// known so that messages can hide it.
#include <gtest/gtest.h>

#include "FirebirdAttach.h"
#include "FirebirdCreateDatabase.h"

namespace {

using drivers::firebird::PrepareCreateDatabase;

TEST(FirebirdCreateDatabase, TheFileNameGetsTheServerUnlessItNamesOne) {
    struct Case {
        const char* statement;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        {"CREATE DATABASE '/data/a.fdb' USER 'u' PASSWORD 'p'",
         "db.example/3051:", "CREATE DATABASE 'db.example/3051:/data/a.fdb' USER 'u' PASSWORD 'p'"},
        {"create schema 'C:\\data\\O''Brien.fdb' page_size 4096",
         "host:", "create schema 'host:C:\\data\\O''Brien.fdb' page_size 4096"},
        {"CREATE DATABASE '/data/a.fdb'", "", "CREATE DATABASE '/data/a.fdb'"},
        {"CREATE DATABASE 'other/3050:/data/a.fdb'", "host:", "CREATE DATABASE 'other/3050:/data/a.fdb'"},
        {"CREATE DATABASE 'inet://other/a.fdb'", "host:", "CREATE DATABASE 'inet://other/a.fdb'"},
        {"DROP DATABASE", "host:", "DROP DATABASE"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareCreateDatabase(c.statement, c.prefix).statement, c.expected);
}

// The password is reported in two forms: as written, with its doubled quote, and unescaped. That
// way a message quoting either form can be masked. The USER value 'password' is not mistaken for
// the secret.
TEST(FirebirdCreateDatabase, ThePasswordIsFoundAsWrittenAndAsItsValue) {
    const auto text =
        PrepareCreateDatabase("CREATE DATABASE '/a.fdb' USER 'password' PASSWORD 'it''s \"x\"' PAGE_SIZE 4096", "");
    EXPECT_EQ(text.secrets, (std::vector<std::string>{"it''s \"x\"", "it's \"x\""}));
}

// Without a host the path is used alone. A host adds "host:", and a port goes between them as
// host/port:, e.g. db.example/3051:/data/a.fdb.
TEST(FirebirdCreateDatabase, AServerIsReachedAtItsPortOrTheDefault) {
    drivers::ConnectParams params;
    params.database = "/data/a.fdb";
    EXPECT_EQ(drivers::firebird::ConnectionString(params), "/data/a.fdb");
    params.host = "db.example";
    EXPECT_EQ(drivers::firebird::ConnectionString(params), "db.example:/data/a.fdb");
    params.port = 3051;
    EXPECT_EQ(drivers::firebird::ConnectionString(params), "db.example/3051:/data/a.fdb");
}

}  // namespace
