#pragma once
#include <memory>
#include <string>
#include <vector>

#include "FirebirdParameters.h"
#include "FirebirdSession.h"
#include "FirebirdSqlda.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// A DSQL statement prepared once: its handle, its kind, its result columns and its
// parameters. Shared by one-off statements, cursors and prepared statements.
class Statement final : public SessionChild {
public:
    // Prepares `sql` in transaction `tr` and describes its columns and parameters.
    Statement(std::shared_ptr<Session> session, const std::string& sql, isc_tr_handle* tr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Session& Owner() { return *session_; }
    bool OpensCursor() const;
    // EXECUTE PROCEDURE and DML with RETURNING: one row of output, no cursor.
    bool ReturnsOneRow() const;
    // Whether the output row of the last Execute, which affected `rowsAffected` rows, is
    // a row: DML with RETURNING that matched nothing fills it with NULLs all the same.
    bool ProducedRow(int64_t rowsAffected) const { return ReturnsOneRow() && (callsProcedure_ || rowsAffected > 0); }
    bool IsDdl() const;
    bool IsCommit() const;
    bool IsRollback() const;
    const std::vector<ColumnInfo>& Columns() const { return columns_; }
    int ParamCount() const { return parameters_.Count(); }

    // Runs with `params` in `tr`: opens the cursor of a SELECT, fills the output row of
    // a statement that returns one.
    void Execute(isc_tr_handle* tr, const std::vector<TVariant>& params);
    // Runs once with the values of `rows` bound one after the other.
    void ExecuteRows(isc_tr_handle* tr, ValueRows rows);
    const Parameters& Params() const { return parameters_; }
    // Rows inserted, updated and deleted by the last Execute.
    int64_t RowsAffected();
    // Moves the cursor to the next row; false after the last.
    bool Fetch();
    void CloseCursor();
    // The current output row, typed to the columns; blobs are read in `tr`.
    void ReadRow(isc_tr_handle* tr, std::vector<TVariant>& row);

    void ReleaseHandles() noexcept override;

private:
    isc_stmt_handle* Handle();
    void DescribeStatement();
    void DescribeOutput();

    std::shared_ptr<Session> session_;
    const Api& api_;
    isc_stmt_handle handle_ = 0;
    int type_ = 0;
    bool callsProcedure_ = false;  // EXECUTE PROCEDURE or EXECUTE BLOCK
    // An INSERT of one row of values (no SELECT, no subquery: the server gives it no
    // plan). Once it succeeds it has inserted exactly that row, so the count need not be
    // asked for; the bulk insert path runs such a statement for every copied row.
    bool insertsOneRow_ = false;
    Sqlda output_;
    std::vector<ColumnInfo> columns_;
    Parameters parameters_;
};

}  // namespace drivers::firebird
