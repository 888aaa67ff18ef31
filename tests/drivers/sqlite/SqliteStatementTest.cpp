// Several statements in one text, and the rows they affected.
#include <gtest/gtest.h>

#include "SqliteTestFiles.h"

namespace {

TEST(SqliteStatements, OneTextRunsEveryStatementBetweenItsBlanksAndComments) {
    TempDatabase db;
    auto connection = db.Connect();
    // Four statements separated by a CRLF, a leading blank and a trailing newline all run.
    connection->Execute(
        "CREATE TABLE a (x INTEGER);\r\n CREATE INDEX a_x ON a (x); INSERT INTO a VALUES (1); INSERT INTO a VALUES (2), (3);\n");
    // RowsAffected reflects only the last statement, whose two-row insert gives 2, although the
    // table now holds 3 rows.
    EXPECT_EQ(connection->RowsAffected(), 2);
    EXPECT_EQ(ScalarOf(*connection, "SELECT count(*) FROM a"), TVariant(int64_t{3}));

    // A text that holds only a comment runs nothing and yields a result with no columns.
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

}  // namespace
