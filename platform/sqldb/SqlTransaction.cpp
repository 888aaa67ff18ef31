#include "sqldb/SqlDb.h"

// Without a connection, or with every statement committing on its own, there is no
// pending work to commit or undo.

void TSQLTransaction::CommitRetaining() {
    if (!connector_.Connected()) return;
    drivers::Connection& native = connector_.Native();
    if (!native.AutoCommit()) native.Commit();
}

void TSQLTransaction::Commit() { CommitRetaining(); }

void TSQLTransaction::Rollback() {
    if (!connector_.Connected()) return;
    drivers::Connection& native = connector_.Native();
    if (!native.AutoCommit()) native.Rollback();
}

bool TSQLTransaction::Active() const { return connector_.Connected(); }
