#pragma once
#include <memory>
#include <string>
#include <vector>

#include "FirebirdStatement.h"

namespace drivers::firebird {

// Rows of one INSERT sent several to a round trip. Firebird 3 takes one row's values
// per execution of a prepared INSERT; an EXECUTE BLOCK whose inputs are the values of
// several rows, each row inserted by an INSERT of its own inside it, takes them
// together. Its inputs are declared with the types of the single-row INSERT's
// parameters, so that every value converts as it would for that INSERT and the same
// rows are stored.
class InsertBlock {
public:
    // The block for `insertInto` ("INSERT INTO t (a, b)") with parameters of `types`, in
    // transaction `tr`. Nothing when a type cannot be declared or the block would hold
    // too few rows to be worth it: the rows then go one by one.
    static std::unique_ptr<InsertBlock> Prepare(std::shared_ptr<Session> session, const std::string& insertInto,
                                                const std::vector<Parameters::Target>& types, isc_tr_handle* tr);

    // The rows each Execute takes.
    size_t Rows() const { return rows_; }
    // Inserts exactly Rows() rows; when the server refuses any of them none is stored.
    void Execute(isc_tr_handle* tr, ValueRows rows) { statement_->ExecuteRows(tr, rows); }

private:
    InsertBlock(std::unique_ptr<Statement> statement, size_t rows) : statement_(std::move(statement)), rows_(rows) {}

    std::unique_ptr<Statement> statement_;
    size_t rows_;
};

}  // namespace drivers::firebird
