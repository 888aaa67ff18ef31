#include "sqldb/SqlDb.h"

// Without a connection, or with every statement committing on its own, there is no
// pending work to commit or undo; but a transaction whose connection the server ended
// has lost its work, and committing it fails.

void TSQLTransaction::CommitRetaining() {
    connector_.CheckTransactionKept();
    if (!connector_.Connected()) return;
    drivers::Connection& native = connector_.Native();
    if (!native.AutoCommit()) native.Commit();
}

void TSQLTransaction::Commit() { CommitRetaining(); }

void TSQLTransaction::Rollback() {
    connector_.ForgetLostTransaction();
    if (!connector_.Connected()) return;
    drivers::Connection& native = connector_.Native();
    if (!native.AutoCommit()) native.Rollback();
}

bool TSQLTransaction::Active() const { return connector_.Connected(); }
