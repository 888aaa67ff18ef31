#include "MyStatementText.h"
#include "MyTestSupport.h"

// How the driver tells one statement from several, and what a call gives.
namespace {

using mytest::MyTest;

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

}  // namespace
