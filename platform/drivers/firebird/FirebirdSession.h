#pragma once
#include <map>
#include <set>
#include <string>

#include "FirebirdApi.h"
#include "FirebirdTransaction.h"

namespace drivers::firebird {

// Holds handles of an attachment (a statement, a cursor's transaction) and lets go of
// them when the attachment closes first, so no stale handle is ever used or freed.
class SessionChild {
public:
    virtual void ReleaseHandles() noexcept = 0;

protected:
    ~SessionChild() = default;
};

// What the catalogue says of a table column that a result column cannot tell.
struct StoredColumnFlags {
    bool identity = false;
    bool computed = false;
};

// One attachment: its handle, the explicit transaction of manual-commit mode and the
// statements and cursors opened on it, which share it and so notice when it closes.
class Session {
public:
    Session(const Api& api, isc_db_handle db) : api_(api), db_(db) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Api& ClientApi() const { return api_; }
    bool IsOpen() const { return db_ != 0; }
    // The attachment handle; raises DriverError when the connection was closed.
    isc_db_handle* Db();

    bool autoCommit = true;
    // The transaction of manual-commit mode, begun by the first statement that needs it.
    Transaction& ExplicitTransaction();
    bool ExplicitTransactionActive() const { return explicit_.Active(); }
    void CommitExplicit() { explicit_.Commit(); }
    void RollbackExplicit() { explicit_.Rollback(); }

    void Adopt(SessionChild* child) { children_.insert(child); }
    void Disown(SessionChild* child) { children_.erase(child); }

    // Identity and computed columns by table, read from the catalogue once per table
    // and forgotten when a DDL statement runs.
    std::map<std::string, std::map<std::string, StoredColumnFlags>> storedColumnFlags;
    bool catalogueLacksFlags = false;  // a server without RDB$IDENTITY_TYPE

    // Lets go of every statement and cursor, rolls back an uncommitted explicit
    // transaction and detaches. Raises DriverError when detaching fails.
    void Close();

private:
    const Api& api_;
    isc_db_handle db_ = 0;
    Transaction explicit_;
    std::set<SessionChild*> children_;
};

// The transaction one statement runs in: the explicit one when auto-commit is off,
// otherwise one of its own that commits when the statement succeeded and rolls back
// when it failed.
class StatementTransaction {
public:
    explicit StatementTransaction(Session& session);
    isc_tr_handle* Handle() { return own_.Active() ? own_.Handle() : session_.ExplicitTransaction().Handle(); }
    // Commits the statement's own transaction; nothing in manual-commit mode.
    void Complete() { own_.Commit(); }
    // Hands the statement's own transaction to a cursor that commits it when read to
    // its end; an inactive transaction in manual-commit mode.
    Transaction TakeOwn() { return std::move(own_); }

private:
    Session& session_;
    Transaction own_;
};

}  // namespace drivers::firebird
