// Several statements in one text, prepared statements executed many times, rows affected.
#include <gtest/gtest.h>

#include "SqliteTestFiles.h"

namespace {

TEST(SqliteStatements, OneTextRunsEveryStatementUpToAFailingOne) {
    TempDatabase db;
    auto connection = db.Connect();
    connection->Execute(
        "CREATE TABLE a (x INTEGER);\r\n CREATE INDEX a_x ON a (x); INSERT INTO a VALUES (1); INSERT INTO a VALUES (2), (3);\n");
    EXPECT_EQ(connection->RowsAffected(), 2);
    EXPECT_EQ(ScalarOf(*connection, "SELECT count(*) FROM a"), TVariant(int64_t{3}));

    EXPECT_THROW(connection->Execute("INSERT INTO a VALUES (4); INSERT INTO nowhere VALUES (5); INSERT INTO a VALUES (6)"),
                 drivers::DriverError);
    EXPECT_EQ(ScalarOf(*connection, "SELECT group_concat(x) FROM a"), TVariant("1,2,3,4"));

    auto empty = connection->Execute("  -- nothing but a comment\n");
    EXPECT_TRUE(empty->Columns().empty());
}

TEST(SqliteStatements, RowsAffectedCountsOnlyChangedRows) {
    TempDatabase db;
    auto connection = db.Connect();
    connection->Execute("CREATE TABLE a (x INTEGER); INSERT INTO a VALUES (1), (2), (3)");
    struct {
        const char* sql;
        int64_t rows;
    } cases[] = {
        {"UPDATE a SET x = x + 10 WHERE x > 1", 2},
        {"DELETE FROM a WHERE x = 99", 0},
        {"CREATE TABLE b (y)", 0},
        {"SELECT * FROM a", 0},
        {"DELETE FROM a", 3},
    };
    for (const auto& c : cases) {
        connection->Execute(c.sql);
        EXPECT_EQ(connection->RowsAffected(), c.rows) << c.sql;
    }
}

TEST(SqliteStatements, PreparedStatementRunsManyTimesWithItsOwnValues) {
    TempDatabase db;
    auto connection = db.Connect();
    connection->Execute("CREATE TABLE p (k INTEGER, v TEXT)");
    auto insert = connection->Prepare("INSERT INTO p (k, v) VALUES (?, ?);");
    ASSERT_EQ(insert->ParamCount(), 2);
    connection->SetAutoCommit(false);
    for (int64_t k = 1; k <= 100; ++k) EXPECT_EQ(insert->Execute({k, "v" + std::to_string(k)}), 1);
    connection->SetAutoCommit(true);
    EXPECT_EQ(ScalarOf(*connection, "SELECT sum(k) FROM p"), TVariant(int64_t{5050}));
    EXPECT_EQ(ScalarOf(*connection, "SELECT v FROM p WHERE k = 77"), TVariant("v77"));
    // A date is bound through a text of its own; every row must keep its own.
    connection->Execute("CREATE TABLE d (a DATE, b DATE)");
    auto dates = connection->Prepare("INSERT INTO d VALUES (?, ?)");
    dates->Execute({TDate{2020, 1, 1}, TDate{2021, 2, 2}});
    EXPECT_EQ(ScalarOf(*connection, "SELECT a || ' ' || b FROM d"), TVariant("2020-01-01 2021-02-02"));

    EXPECT_THROW(insert->Execute({int64_t{1}}), drivers::DriverError);
    EXPECT_THROW(connection->Prepare("INSERT INTO p VALUES (1, 'a'); DELETE FROM p"), drivers::DriverError);
    EXPECT_EQ(ScalarOf(*connection, "SELECT count(*) FROM p"), TVariant(int64_t{100}));
}

}  // namespace
