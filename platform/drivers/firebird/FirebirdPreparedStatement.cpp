/*
 * Runs a prepared statement in the transaction the session's mode calls for, and sends batches of
 * INSERT rows several at a time through an InsertBlock. Run is the shared step: it executes,
 * closes any cursor the statement opened and reports the affected rows. Execute, ExecuteAndCommit
 * and InsertTogether each choose the transaction Run works in. After a DDL statement commits, the
 * session's stored column flags are cleared so that the catalogue is read again.
 */
#include "FirebirdPreparedStatement.h"

#include "drivers/Driver.h"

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

void FirebirdPreparedStatement::InsertTogether(const std::string& insertInto, ValueRows rows) {
    isc_tr_handle* tr = session_->ExplicitTransaction().Handle();
    // Only a different INSERT text rebuilds the block. A Prepare that failed leaves block_ null
    // with blockInsertInto_ set, so it is not tried again for the same text.
    if (insertInto != blockInsertInto_) {
        block_.reset();
        blockInsertInto_ = insertInto;
        try {
            block_ = InsertBlock::Prepare(session_, insertInto, statement_->Params().Targets(), tr);
        } catch (const DriverError&) {
            // A server that will not take the block still takes the rows one by one.
        }
    }
    size_t at = 0;
    // Whole blocks go first. With Rows() 32 and 70 rows, two blocks take 64 rows and the last 6 go
    // one by one.
    if (block_)
        for (const size_t size = block_->Rows(); rows.size() - at >= size; at += size)
            block_->Execute(tr, rows.subspan(at, size));
    for (; at < rows.size(); ++at) {
        try {
            Run(tr, *rows[at]);
        } catch (const DriverError& error) {
            throw RowRefusal(error, at);
        }
    }
}

}  // namespace drivers::firebird
