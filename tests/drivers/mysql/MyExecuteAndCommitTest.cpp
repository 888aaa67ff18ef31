// A row posted and committed at once, and what the server sees of the transaction.
#include <map>

#include "MyTransactionsFixture.h"

namespace {

using mytest::MyTransactions;

// The transaction statements the server has run in a session, from its own counters;
// read in auto-commit mode, where reading starts no transaction.
struct ControlStatements {
    int64_t begins = 0, commits = 0, rollbacks = 0;
};

ControlStatements Counted(drivers::Connection& connection) {
    EXPECT_TRUE(connection.AutoCommit());
    std::map<std::string, int64_t> values;
    for (const auto& row : mytest::Rows(connection, "SHOW SESSION STATUS WHERE Variable_name IN "
                                                    "('Com_begin', 'Com_commit', 'Com_rollback')"))
        values[row[0].ToString()] = std::stoll(row[1].ToString());
    return {values["Com_begin"], values["Com_commit"], values["Com_rollback"]};
}

struct CommitCase {
    const char* name;
    bool autoCommit;
    bool uncommittedWorkBefore;
    int64_t beginsSent, commitsSent;
};

TEST_F(MyTransactions, ExecuteAndCommitCommitsWithNoMoreStatementsThanNeeded) {
    const std::vector<CommitCase> cases = {
        {"alone in its transaction", false, false, 0, 0},  // committed by the server with its reply
        {"after uncommitted work", false, true, 1, 1},
        {"in auto-commit mode", true, false, 0, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const CommitCase& c = cases[i];
        SCOPED_TRACE(c.name);
        UseNewTable("commit_" + std::to_string(i));
        auto insert = db->Prepare("INSERT INTO " + table + " VALUES (?)");

        const ControlStatements before = Counted(*db);
        db->SetAutoCommit(c.autoCommit);
        if (c.uncommittedWorkBefore) Insert(1);
        EXPECT_EQ(insert->ExecuteAndCommit({int64_t{2}}), 1);
        EXPECT_EQ(CountSeenByOthers(), c.uncommittedWorkBefore ? 2 : 1);
        db->Commit();  // nothing is open, so neither is sent
        db->Rollback();
        db->SetAutoCommit(true);
        const ControlStatements after = Counted(*db);
        EXPECT_EQ(after.begins - before.begins, c.beginsSent);
        EXPECT_EQ(after.commits - before.commits, c.commitsSent);
        EXPECT_EQ(after.rollbacks, before.rollbacks);

        // in manual mode the next statement begins a transaction again
        db->SetAutoCommit(false);
        insert->Execute({int64_t{3}});
        EXPECT_EQ(CountSeenByOthers(), c.uncommittedWorkBefore ? 2 : 1);
        db->Rollback();
        EXPECT_EQ(CountSeenByOthers(), c.uncommittedWorkBefore ? 2 : 1);
        db->SetAutoCommit(true);
    }
}

// DDL commits what came before it, as the server always does; the statements after it
// belong to a new transaction, also when the DDL statement itself failed.
TEST_F(MyTransactions, StatementsAfterDdlBeginANewTransaction) {
    db->SetAutoCommit(false);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES (?)");
    Insert(1);
    db->Execute("CREATE TABLE " + table + "_made (a int)");
    EXPECT_EQ(CountSeenByOthers(), 1);
    insert->Execute({int64_t{2}});
    EXPECT_EQ(CountSeenByOthers(), 1);
    db->Rollback();

    Insert(3);
    try {
        db->Execute("CREATE TABLE " + table + "_made (a int)");
        ADD_FAILURE() << "created a table twice";
    } catch (const drivers::DriverError& e) {
        EXPECT_EQ(e.Code(), "1050") << e.what();
    }
    EXPECT_EQ(CountSeenByOthers(), 2);
    Insert(4);
    EXPECT_EQ(CountSeenByOthers(), 2);
    db->Rollback();

    EXPECT_EQ(insert->ExecuteAndCommit({int64_t{5}}), 1);
    EXPECT_EQ(mytest::Rows(*other, "SELECT k FROM " + table + " ORDER BY k"),
              (std::vector<std::vector<TVariant>>{{int64_t{1}}, {int64_t{3}}, {int64_t{5}}}));
}

}  // namespace
