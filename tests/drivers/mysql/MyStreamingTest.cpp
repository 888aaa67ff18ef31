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

// The table an insert writes into decides whether its rows go with savepoints, so the
// name must be the whole of it, its database included, and nothing else.
TEST(MyStatementText, NamesTheTableAnInsertWritesInto) {
    const std::pair<const char*, const char*> cases[] = {
        {"INSERT INTO t (k) VALUES (?)", "t"},
        {"insert into `my db`.`t``x` (k) VALUES (?)", "`my db`.`t``x`"},
        {"INSERT /* note */ LOW_PRIORITY IGNORE INTO db . t(k) VALUES (?)", "db . t"},
        {"REPLACE t VALUES (?)", "t"},
        {"INSERT INTO `a.b` SELECT 1", "`a.b`"},
        {"UPDATE t SET k = ?", ""},
        {"INSERT INTO (k) VALUES (?)", ""},
    };
    for (const auto& [sql, table] : cases) EXPECT_EQ(drivers::mysql::InsertedTable(sql), table) << sql;
}

TEST_F(MyTest, ProcedureCallGivesItsLastResultAsBefore) {
    db->Execute("CREATE PROCEDURE two_results() BEGIN SELECT 1; SELECT 2, 3; END");
    auto result = db->Execute("CALL two_results()");
    EXPECT_TRUE(result->Columns().empty());  // the call's own status comes last
    EXPECT_EQ(mytest::Scalar(*db, "/* a query */ (SELECT 7)"), TVariant(int64_t{7}));
}

}  // namespace
