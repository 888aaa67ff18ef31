#include "PgStatementText.h"
#include "PgTestSupport.h"

// Rows arrive one at a time while they are read: what that must never cost.
namespace {

using pgtest::PgTest;
using ::testing::HasSubstr;

// Every row up to the failing one reaches the client before the server gives up.
constexpr const char* kFailsAtRow5000 = "SELECT g, 100 / (5000 - g) FROM generate_series(1, 10000) g";

struct Outcome {
    int rows = 0;
    std::string error, code;
};

Outcome ReadAll(drivers::Result& result) {
    Outcome outcome;
    std::vector<TVariant> row;
    try {
        while (result.Next(row)) ++outcome.rows;
    } catch (const drivers::DriverError& e) {
        outcome.error = e.what();
        outcome.code = e.Code();
    }
    return outcome;
}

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

TEST_F(PgTest, FailurePartWayThroughTheRowsCarriesTheServersMessage) {
    auto result = db->Execute(kFailsAtRow5000);
    Outcome outcome = ReadAll(*result);
    EXPECT_THAT(outcome.error, HasSubstr("division by zero"));
    EXPECT_EQ(outcome.code, "22012");
    EXPECT_EQ(outcome.rows, 4999);  // every row before the failing one
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));
}

TEST_F(PgTest, FailureAmongRowsReadOffForAnotherCommandIsStillRaised) {
    auto result = db->Execute(kFailsAtRow5000);
    std::vector<TVariant> row;
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));
    Outcome outcome = ReadAll(*result);
    EXPECT_THAT(outcome.error, HasSubstr("division by zero"));
    EXPECT_EQ(outcome.rows, 4998);
}

TEST_F(PgTest, ConnectionServesOtherCommandsWhileRowsAreUnread) {
    const std::string rows = "SELECT g FROM generate_series(1, 50000) g";
    db->Execute(rows);  // dropped unread
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));

    {
        auto halfRead = db->Execute(rows);
        std::vector<TVariant> row;
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(halfRead->Next(row));
    }
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));

    // a result kept open while the connection runs a transaction and prepared statements
    db->Execute("CREATE TABLE streamed_meanwhile (k int)");
    db->SetAutoCommit(false);
    auto open = db->Execute(rows);
    std::vector<TVariant> row;
    ASSERT_TRUE(open->Next(row));
    db->Savepoint("s");
    db->Prepare("INSERT INTO streamed_meanwhile VALUES ($1)")->Execute({int64_t{1}});
    db->ReleaseSavepoint("s");
    db->Commit();
    int64_t expected = 2;
    while (open->Next(row)) ASSERT_EQ(row[0], TVariant(expected++));
    EXPECT_EQ(expected, 50001);
    db->SetAutoCommit(true);
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT count(*) FROM streamed_meanwhile"), TVariant(int64_t{1}));
}

TEST_F(PgTest, LargeResultArrivesRowForRow) {
    db->Execute("CREATE TABLE streamed_rows (k int NOT NULL, payload text)");
    db->Execute("INSERT INTO streamed_rows SELECT g, CASE WHEN g % 7 = 0 THEN NULL ELSE md5(g::text) END"
                " FROM generate_series(1, 200000) g");
    // the first read learns the table from the catalogue, the second finds it known
    for (int pass = 0; pass < 2; ++pass) {
        auto result = db->Execute("SELECT k, payload, md5(k::text) FROM streamed_rows ORDER BY k");
        ASSERT_EQ(result->Columns().size(), 3u);
        EXPECT_FALSE(result->Columns()[0].nullable);
        EXPECT_TRUE(result->Columns()[1].nullable);
        std::vector<TVariant> row;
        int64_t k = 0;
        while (result->Next(row)) {
            ASSERT_EQ(row[0], TVariant(++k));
            ASSERT_EQ(row[1], k % 7 == 0 ? TVariant() : row[2]) << k;
        }
        EXPECT_EQ(k, 200000);
        EXPECT_EQ(db->RowsAffected(), 200000);
    }
}

TEST_F(PgTest, TableOfTheOpenTransactionIsDescribedAsThisConnectionSeesIt) {
    db->SetAutoCommit(false);
    db->Execute("CREATE TABLE streamed_uncommitted (k int GENERATED ALWAYS AS IDENTITY, payload text NOT NULL)");
    db->Execute("INSERT INTO streamed_uncommitted (payload) SELECT md5(g::text) FROM generate_series(1, 100000) g");
    auto result = db->Execute("SELECT k, payload FROM streamed_uncommitted");
    EXPECT_TRUE(result->Columns()[0].autoIncrement);
    EXPECT_TRUE(result->Columns()[0].readOnly);
    EXPECT_FALSE(result->Columns()[1].nullable);
    std::vector<TVariant> row;
    int64_t rows = 0;
    while (result->Next(row)) ++rows;
    EXPECT_EQ(rows, 100000);
    db->Rollback();
}

}  // namespace
