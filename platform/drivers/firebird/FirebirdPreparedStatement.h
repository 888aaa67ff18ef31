#pragma once
#include <memory>
#include <string>

#include "FirebirdInsertBlock.h"
#include "FirebirdStatement.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// A statement prepared once and run per Execute with new values; in auto-commit mode
// each Execute commits on its own.
class FirebirdPreparedStatement final : public PreparedStatement {
public:
    FirebirdPreparedStatement(std::shared_ptr<Session> session, std::unique_ptr<Statement> statement)
        : session_(std::move(session)), statement_(std::move(statement)) {}

    int ParamCount() const override { return statement_->ParamCount(); }
    int64_t Execute(const std::vector<TVariant>& params) override;
    // With nothing yet done in manual-commit mode's transaction, the statement runs in
    // one of its own that commits with it, as in auto-commit mode: the same work as
    // beginning the connection's transaction for it and committing that.
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;

    // For an INSERT whose text begins `insertInto` ("INSERT INTO t (a, b)"), in manual-commit
    // mode: runs for each of `rows`, several rows to a round trip where an InsertBlock
    // takes them. Raises when the server refuses any, a RowRefusal where it refused a row
    // sent alone; some of the rows may be stored then.
    void InsertTogether(const std::string& insertInto, ValueRows rows);

private:
    // Runs in `tr`; the affected row count.
    int64_t Run(isc_tr_handle* tr, const std::vector<TVariant>& params);

    std::shared_ptr<Session> session_;
    std::unique_ptr<Statement> statement_;
    // Made on first use and kept while this statement lives, no longer: a prepared
    // statement keeps its table in use, so that no one may drop it.
    std::unique_ptr<InsertBlock> block_;
    std::string blockInsertInto_;  // what block_ was made for; empty: nothing tried yet
};

}  // namespace drivers::firebird
