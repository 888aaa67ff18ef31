// Savepoints as a copy in one transaction uses them: one per row, released when the row
// is kept, rolled back to and released when it is not.
#include "MyTransactionsFixture.h"

namespace {

using mytest::MyTransactions;

const char kRow[] = "row";

struct RowCase {
    int key;
    bool undoneAfterInsert;  // the row failed after its insert went through
};

TEST_F(MyTransactions, RowSavepointsKeepGoodRowsAndUndoTheOthers) {
    db->SetAutoCommit(false);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES (?)");
    const std::vector<RowCase> rows = {{1, false}, {2, false}, {2, false}, {5, true}, {3, false}, {1, false}, {4, false}};
    std::vector<std::string> refusals;
    for (const RowCase& row : rows) {
        db->Savepoint(kRow);  // the first one also begins the transaction
        try {
            insert->Execute({int64_t{row.key}});
            if (!row.undoneAfterInsert) {
                db->ReleaseSavepoint(kRow);
                continue;
            }
        } catch (const drivers::DriverError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("Duplicate entry '" + std::to_string(row.key) + "'"));
            refusals.push_back(e.Code());
        }
        db->RollbackToSavepoint(kRow);
        db->ReleaseSavepoint(kRow);
    }
    EXPECT_EQ(refusals, (std::vector<std::string>{"1062", "1062"}));
    EXPECT_EQ(CountSeenByOthers(), 0);
    db->Commit();
    EXPECT_EQ(mytest::Rows(*other, "SELECT k FROM " + table + " ORDER BY k"),
              (std::vector<std::vector<TVariant>>{{int64_t{1}}, {int64_t{2}}, {int64_t{3}}, {int64_t{4}}}));
}

TEST_F(MyTransactions, ReleasedSavepointIsGoneAndTheServerSaysSo) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint(kRow);
    Insert(2);
    db->ReleaseSavepoint(kRow);
    db->Prepare("INSERT INTO " + table + " VALUES (?)")->Execute({int64_t{3}});
    try {
        db->RollbackToSavepoint(kRow);
        ADD_FAILURE() << "rolled back to a released savepoint";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("does not exist"));
        EXPECT_EQ(e.Code(), "1305");
    }
    EXPECT_EQ(mytest::Scalar(*db, "SELECT count(*) FROM " + table), TVariant(int64_t{3}));
    db->Commit();
    EXPECT_EQ(CountSeenByOthers(), 3);

    // outside a transaction there is nothing to release
    try {
        db->ReleaseSavepoint(kRow);
        ADD_FAILURE() << "released a savepoint outside a transaction";
    } catch (const drivers::DriverError& e) {
        EXPECT_EQ(e.Code(), "1305") << e.what();
    }
}

TEST_F(MyTransactions, ClosingRollsBackUncommittedWork) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint(kRow);
    Insert(2);
    db->ReleaseSavepoint(kRow);
    db->Close();
    EXPECT_EQ(CountSeenByOthers(), 0);
}

}  // namespace
