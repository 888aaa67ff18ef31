#include "MyStatementText.h"
#include "MyTestSupport.h"

// Rows arrive one at a time while they are read: what that must never cost.
namespace {

using mytest::MyTest;
using ::testing::HasSubstr;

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

TEST(MyStatementText, TellsOneStatementFromSeveral) {
    struct Case {
        const char* sql;
        bool one;
    } cases[] = {
        {"SELECT 1", true},
        {"SELECT 1;", true},
        {"SELECT 1 ;  \n", true},
        {"SELECT 1; -- done", true},
        {"SELECT 1; # done", true},
        {"SELECT 1; /* done; */", true},
        {"SELECT ';' , 'it''s; here', 'a\\'; b'", true},
        {"SELECT `a;b`, \"c;d\" FROM t", true},
        {"SELECT 1 --1; SELECT 2", false},  // "--" without a blank is no comment
        {"SELECT 1; SELECT 2", false},
        {"CREATE TABLE t (k int);INSERT INTO t VALUES (1)", false},
        {"SELECT 'open; SELECT 2", false},
        {"SELECT 1 /*! ; SELECT 2 */", false},  // code the server runs
    };
    for (const Case& c : cases) EXPECT_EQ(drivers::mysql::HoldsOneStatement(c.sql), c.one) << c.sql;
}

TEST_F(MyTest, ProcedureCallGivesItsLastResultAsBefore) {
    db->Execute("CREATE PROCEDURE two_results() BEGIN SELECT 1; SELECT 2, 3; END");
    auto result = db->Execute("CALL two_results()");
    EXPECT_TRUE(result->Columns().empty());  // the call's own status comes last
    EXPECT_EQ(mytest::Scalar(*db, "/* a query */ (SELECT 7)"), TVariant(int64_t{7}));
}

class MyStreaming : public MyTest {
protected:
    void SetUp() override {
        MyTest::SetUp();
        db->Execute("CREATE FUNCTION IF NOT EXISTS fails_at_5000(x INT) RETURNS INT DETERMINISTIC BEGIN"
                    " IF x = 5000 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused row 5000'; END IF;"
                    " RETURN x; END");
    }
    // Every row up to the failing one reaches the client before the server gives up.
    static constexpr const char* kFailsAtRow5000 = "SELECT fails_at_5000(seq) FROM seq_1_to_10000";
};

TEST_F(MyStreaming, FailurePartWayThroughTheRowsCarriesTheServersMessageAndCode) {
    auto result = db->Execute(kFailsAtRow5000);
    Outcome outcome = ReadAll(*result);
    EXPECT_THAT(outcome.error, HasSubstr("refused row 5000"));
    EXPECT_EQ(outcome.code, "1644");
    EXPECT_EQ(outcome.rows, 4999);  // every row before the failing one
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));
}

TEST_F(MyStreaming, FailureAmongRowsReadOffForAnotherCommandIsStillRaised) {
    auto result = db->Execute(kFailsAtRow5000);
    std::vector<TVariant> row;
    ASSERT_TRUE(result->Next(row));
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));
    Outcome outcome = ReadAll(*result);
    EXPECT_THAT(outcome.error, HasSubstr("refused row 5000"));
    EXPECT_EQ(outcome.rows, 4998);
}

TEST_F(MyStreaming, ConnectionServesOtherCommandsWhileRowsAreUnread) {
    const std::string rows = "SELECT CAST(seq AS SIGNED) FROM seq_1_to_50000";
    db->Execute(rows);  // dropped unread
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));

    {
        auto halfRead = db->Execute(rows);
        std::vector<TVariant> row;
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(halfRead->Next(row));
    }
    EXPECT_EQ(mytest::Scalar(*db, "SELECT 7"), TVariant(int64_t{7}));

    // a result kept open while the connection runs a transaction and prepared statements
    db->Execute("CREATE TABLE streamed_meanwhile (k int) ENGINE=InnoDB");
    db->SetAutoCommit(false);
    auto open = db->Execute(rows);
    std::vector<TVariant> row;
    ASSERT_TRUE(open->Next(row));
    db->Savepoint("s");
    db->Prepare("INSERT INTO streamed_meanwhile VALUES (?)")->Execute({int64_t{1}});
    db->ReleaseSavepoint("s");
    db->Commit();
    int64_t expected = 2;
    while (open->Next(row)) ASSERT_EQ(row[0], TVariant(expected++));
    EXPECT_EQ(expected, 50001);
    db->SetAutoCommit(true);
    auto other = mytest::Open(Database());
    EXPECT_EQ(mytest::Scalar(*other, "SELECT count(*) FROM streamed_meanwhile"), TVariant(int64_t{1}));
}

TEST_F(MyStreaming, LargeResultArrivesRowForRow) {
    db->Execute("CREATE TABLE streamed_rows (k int NOT NULL, payload varchar(40))");
    db->Execute("INSERT INTO streamed_rows SELECT seq, IF(seq % 7 = 0, NULL, md5(seq)) FROM seq_1_to_200000");
    auto result = db->Execute("SELECT k, payload, md5(k) FROM streamed_rows ORDER BY k");
    ASSERT_EQ(result->Columns().size(), 3u);
    EXPECT_FALSE(result->Columns()[0].nullable);
    std::vector<TVariant> row;
    int64_t k = 0;
    while (result->Next(row)) {
        ASSERT_EQ(row[0], TVariant(++k));
        ASSERT_EQ(row[1], k % 7 == 0 ? TVariant() : row[2]) << k;
    }
    EXPECT_EQ(k, 200000);
    EXPECT_EQ(db->RowsAffected(), 200000);
}

}  // namespace
