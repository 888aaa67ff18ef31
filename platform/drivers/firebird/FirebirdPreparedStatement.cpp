#include "FirebirdPreparedStatement.h"

namespace drivers::firebird {

int64_t FirebirdPreparedStatement::Run(isc_tr_handle* tr, const std::vector<TVariant>& params) {
    statement_->Execute(tr, params);
    if (statement_->OpensCursor()) statement_->CloseCursor();
    return statement_->RowsAffected();
}

int64_t FirebirdPreparedStatement::Execute(const std::vector<TVariant>& params) {
    StatementTransaction transaction(*session_);
    const int64_t rows = Run(transaction.Handle(), params);
    transaction.Complete();
    if (statement_->IsDdl()) session_->storedColumnFlags.clear();
    return rows;
}

int64_t FirebirdPreparedStatement::ExecuteAndCommit(const std::vector<TVariant>& params) {
    if (session_->autoCommit) return Execute(params);
    if (session_->ExplicitTransactionActive()) {
        const int64_t rows = Execute(params);
        session_->CommitExplicit();
        return rows;
    }
    // A failure rolls the statement's own transaction back as it is dropped.
    Transaction own;
    own.Start(session_->ClientApi(), session_->Db());
    const int64_t rows = Run(own.Handle(), params);
    own.Commit();
    if (statement_->IsDdl()) session_->storedColumnFlags.clear();
    return rows;
}

}  // namespace drivers::firebird
