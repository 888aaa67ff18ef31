// The driver sends a savepoint's release along with the next statement inside a
// transaction; outside one the release goes at once, so the server's refusal is its own.
#include "MyTransactionsFixture.h"

namespace {

using mytest::MyTransactions;

TEST_F(MyTransactions, AReleaseOutsideATransactionIsRefusedByTheServerAtOnce) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint("row");
    db->ReleaseSavepoint("row");
    db->Commit();
    try {
        db->ReleaseSavepoint("row");
        ADD_FAILURE() << "released a savepoint outside a transaction";
    } catch (const drivers::DriverError& e) {
        EXPECT_EQ(e.Code(), "1305") << e.what();
    }
    EXPECT_EQ(CountSeenByOthers(), 1);
}

}  // namespace
