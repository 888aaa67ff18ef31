#include "FirebirdPreparedStatement.h"

namespace drivers::firebird {

int64_t FirebirdPreparedStatement::Execute(const std::vector<TVariant>& params) {
    StatementTransaction transaction(*session_);
    statement_->Execute(transaction.Handle(), params);
    if (statement_->OpensCursor()) statement_->CloseCursor();
    const int64_t rows = statement_->RowsAffected();
    transaction.Complete();
    if (statement_->IsDdl()) session_->storedColumnFlags.clear();
    return rows;
}

}  // namespace drivers::firebird
