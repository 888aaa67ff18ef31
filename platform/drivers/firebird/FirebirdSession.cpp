#include "FirebirdSession.h"

#include "FirebirdError.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

Session::~Session() {
    try {
        Close();
    } catch (const DriverError&) {
        // The attachment is gone either way; there is no one left to tell.
    }
}

isc_db_handle* Session::Db() {
    if (!db_) throw DriverError("The Firebird connection is not open");
    return &db_;
}

Transaction& Session::ExplicitTransaction() {
    if (!explicit_.Active()) explicit_.Start(api_, Db());
    return explicit_;
}

void Session::Close() {
    if (!db_) return;
    // Moved out first: releasing a child may disown it while the set is walked.
    const std::set<SessionChild*> children = std::move(children_);
    children_.clear();
    for (SessionChild* child : children) child->ReleaseHandles();
    explicit_.Abandon();
    Status status;
    api_.detach_database(status.vector, &db_);
    db_ = 0;
    Check(api_, status);
}

StatementTransaction::StatementTransaction(Session& session) : session_(session) {
    if (session.autoCommit)
        own_.Start(session.ClientApi(), session.Db());
    else
        session.ExplicitTransaction();
}

}  // namespace drivers::firebird
