/*
 * A query tied to a TZConnection by a weak reference, so it never keeps the connection alive. It
 * registers with that connection so that disconnecting releases its prepared statements first, and
 * it asks it for the native connection on demand.
 */
#include "data/Errors.h"
#include "zeos/Zeos.h"

TZQuery::TZQuery() = default;

TZQuery::~TZQuery() {
    if (std::shared_ptr<TZConnection> connection = connection_.lock()) connection->DetachDataSet(*this);
}

void TZQuery::SetConnection(std::weak_ptr<TZConnection> connection) {
    std::shared_ptr<TZConnection> current = connection_.lock();
    std::shared_ptr<TZConnection> next = connection.lock();
    connection_ = std::move(connection);
    // Setting the same connection again keeps rows and statements.
    if (current == next) return;
    // Rows and prepared statements belong to the connection they came from.
    if (current) current->DetachDataSet(*this);
    ReleaseNative(true);
    if (next) next->AttachDataSet(*this);
}

drivers::Connection& TZQuery::NativeConnection() {
    std::shared_ptr<TZConnection> connection = connection_.lock();
    if (!connection) throw EDatabaseError("The Zeos query has no connection");
    return connection->Native();
}

void TZQuery::ExecSQL() { rowsAffected_ = ExecuteStatement(); }

int64_t TZQuery::RowsAffected() const { return rowsAffected_; }
