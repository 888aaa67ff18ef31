/*
 * Tests the statement-text checks HoldsOneStatement and ReadsTableRows on their own. It then
 * checks a result over a large table created and filled in the still-open transaction: its columns
 * are described and all its rows are yielded.
 */
#include "PgStatementText.h"
#include "PgTestSupport.h"

// How the driver tells statements apart, and a result of the open transaction.
namespace {

using pgtest::PgTest;

// A trailing semicolon, whitespace or comment still counts as one statement. Semicolons inside
// plain, escape or dollar-quoted strings, quoted identifiers or nested comments are ignored, and
// $1 is a parameter, not a dollar quote. An unterminated quote, an empty statement between two
// semicolons, or a second statement gives false.
TEST(PgStatementText, TellsOneStatementFromSeveral) {
    struct Case {
        const char* sql;
        bool one;
    } cases[] = {
        {"SELECT 1", true},
        {"SELECT 1;", true},
        {"SELECT 1 ;  \n", true},
        {"SELECT 1; -- done\n", true},
        {"SELECT 1; /* done; */", true},
        {"SELECT ';' || 'x'", true},
        {"SELECT 'it''s; here'", true},
        {"SELECT E'\\'; x'", true},
        {"SELECT \"a;b\" FROM t", true},
        {"SELECT $$;$$, $tag$ ; $$ ; $tag$", true},
        {"/* a /* nested; */ comment */ SELECT 1", true},
        {"-- SELECT 1; SELECT 2\nSELECT 3", true},
        {"SELECT 1; SELECT 2", false},
        {"CREATE TABLE t (k int);INSERT INTO t VALUES (1)", false},
        {"SELECT 'open; SELECT 2", false},
        {"SELECT $1; SELECT 2", false},
        {"SELECT 1;; SELECT 2", false},
    };
    for (const Case& c : cases) EXPECT_EQ(drivers::postgresql::HoldsOneStatement(c.sql), c.one) << c.sql;
}

// Only texts whose first word, past comments and opening parentheses, is SELECT, WITH or TABLE
// count; SELECTED does not, and empty text or an unterminated comment gives false.
TEST(PgStatementText, TellsQueriesOfTablesFromOtherStatements) {
    struct Case {
        const char* sql;
        bool reads;
    } cases[] = {
        {"SELECT 1", true},
        {"  select * from t", true},
        {"(SELECT 1) UNION (SELECT 2)", true},
        {"/* why */ -- and\nWITH x AS (SELECT 1) SELECT * FROM x", true},
        {"TABLE t", true},
        {"SELECTED", false},
        {"INSERT INTO t SELECT 1", false},
        {"SHOW search_path", false},
        {"", false},
        {"/* unterminated", false},
    };
    for (const Case& c : cases) EXPECT_EQ(drivers::postgresql::ReadsTableRows(c.sql), c.reads) << c.sql;
}

TEST_F(PgTest, TableOfTheOpenTransactionIsDescribedAsThisConnectionSeesIt) {
    db->SetAutoCommit(false);
    db->Execute("CREATE TABLE streamed_uncommitted (k int GENERATED ALWAYS AS IDENTITY, payload text NOT NULL)");
    db->Execute("INSERT INTO streamed_uncommitted (payload) SELECT md5(g::text) FROM generate_series(1, 100000) g");
    auto result = db->Execute("SELECT k, payload FROM streamed_uncommitted");
    // The description reflects the uncommitted table: the identity column is auto-increment and
    // read-only, and payload is not nullable.
    EXPECT_TRUE(result->Columns()[0].autoIncrement);
    EXPECT_TRUE(result->Columns()[0].readOnly);
    EXPECT_FALSE(result->Columns()[1].nullable);
    std::vector<TVariant> row;
    int64_t rows = 0;
    while (result->Next(row)) ++rows;
    // Every one of the 100000 uncommitted rows is read back through this connection.
    EXPECT_EQ(rows, 100000);
    // Rolling back drops the table along with its rows.
    db->Rollback();
}

}  // namespace
