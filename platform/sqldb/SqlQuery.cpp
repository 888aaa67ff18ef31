/*
 * Ties a TSQLQuery to a TSQLConnector held by weak pointer. The query attaches itself to the
 * connector so that closing the connector releases what the query prepared. It reaches the native
 * connection through the connector on each use.
 */
#include "data/Errors.h"
#include "sqldb/SqlDb.h"

// Cached updates are on from construction, so Post caches inserted rows for ApplyUpdates.
TSQLQuery::TSQLQuery() { SetCachedUpdates(true); }

TSQLQuery::~TSQLQuery() {
    if (std::shared_ptr<TSQLConnector> connector = connector_.lock()) connector->DetachDataSet(*this);
}

void TSQLQuery::SetDatabase(std::weak_ptr<TSQLConnector> connector) {
    std::shared_ptr<TSQLConnector> current = connector_.lock();
    std::shared_ptr<TSQLConnector> next = connector.lock();
    connector_ = std::move(connector);
    // Pointing at the same connector again keeps rows and statements; otherwise the old link and
    // native state are dropped.
    if (current == next) return;
    // Rows and prepared statements belong to the connection they came from.
    if (current) current->DetachDataSet(*this);
    ReleaseNative(true);
    if (next) next->AttachDataSet(*this);
}

drivers::Connection& TSQLQuery::NativeConnection() {
    std::shared_ptr<TSQLConnector> connector = connector_.lock();
    if (!connector) throw EDatabaseError("The SQLDB query has no database connection");
    return connector->Native();
}

void TSQLQuery::ExecSQL() { rowsAffected_ = ExecuteStatement(); }

void TSQLQuery::ApplyUpdates() { ApplyCachedInserts(); }

void TSQLQuery::ApplyUpdatesAndCommitRetaining() {
    const std::shared_ptr<TSQLConnector> connector = connector_.lock();
    // Without a connection there is no transaction to commit.
    if (!connector || !connector->Connected()) return ApplyUpdates();
    ApplyCachedInsertsAndCommit();
}

int64_t TSQLQuery::RowsAffected() const { return rowsAffected_; }
