/*
 * Prepares one SQL statement on a session, runs it with parameters bound from rows of values, and
 * reads its result rows or affected-row count. The constructor allocates and prepares the handle,
 * then reads the statement type, output columns and parameters. These later choose how ExecuteRows
 * runs and how RowsAffected counts. The session adopts the statement, so closing the session frees
 * the handle through ReleaseHandles, and Handle() raises from then on.
 */
#include "FirebirdStatement.h"

#include <algorithm>

#include "FirebirdBlob.h"
#include "FirebirdColumnFlags.h"
#include "FirebirdDecode.h"
#include "FirebirdDriver.h"
#include "FirebirdError.h"
#include "FirebirdTypes.h"

namespace drivers::firebird {

namespace {

constexpr unsigned short kDialect = SQL_DIALECT_V6;
// dsql_fetch returns this once the cursor is past its last row. Any other nonzero result is an
// error that Check raises.
constexpr ISC_STATUS kNoMoreRows = 100;

// Integers in info buffers (lengths, counts, types: none negative) are little-endian
// whatever the platform.
int64_t InfoInteger(const char* data, int length) {
    uint64_t value = 0;
    // Byte i is shifted by 8*i bits, so the bytes 0x10 0x27 give 10000. Only the first 8 bytes
    // count.
    for (int i = 0; i < length && i < 8; ++i) value |= uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
    return static_cast<int64_t>(value);
}

int InfoLength(const char* data) { return static_cast<int>(InfoInteger(data, 2)); }

// The server gives DML with RETURNING the statement type of EXECUTE PROCEDURE; the
// first word of the text tells them apart.
bool StartsWithExecute(const std::string& sql) { return FirstWord(sql, Dialect()) == "EXECUTE"; }

}  // namespace

Statement::Statement(std::shared_ptr<Session> session, const std::string& sql, isc_tr_handle* tr)
    : session_(std::move(session)), api_(session_->ClientApi()) {
    Status status;
    api_.dsql_allocate_statement(status.vector, session_->Db(), &handle_);
    Check(api_, status);
    // The statement is adopted as soon as a handle exists, so the catch below undoes both the
    // handle and the adoption.
    session_->Adopt(this);
    try {
        api_.dsql_prepare(status.vector, tr, &handle_, 0, sql.c_str(), kDialect, nullptr);
        Check(api_, status);
        DescribeStatement();
        callsProcedure_ = StartsWithExecute(sql);
        DescribeOutput();
        parameters_.Describe(api_, &handle_);
        // Only statements with result columns look up identity and computed flags, read in `tr`.
        if (!columns_.empty()) ApplyStoredColumnFlags(session_, tr, output_, columns_);
    } catch (...) {
        ReleaseHandles();
        session_->Disown(this);
        throw;
    }
}

Statement::~Statement() {
    ReleaseHandles();
    session_->Disown(this);
}

void Statement::ReleaseHandles() noexcept {
    // The handle is zero once it has been freed here or released by a closing session, so it is
    // never freed twice.
    if (!handle_) return;
    Status status;
    api_.dsql_free_statement(status.vector, &handle_, DSQL_drop);
    handle_ = 0;
}

isc_stmt_handle* Statement::Handle() {
    if (!handle_) throw DriverError("The Firebird connection was closed; the statement can no longer run");
    return &handle_;
}

void Statement::DescribeStatement() {
    const char items[] = {isc_info_sql_stmt_type, isc_info_sql_get_plan};
    // Room for the type and the start of a plan: whether there is a plan is all we need.
    char buffer[64] = {};
    Status status;
    api_.dsql_sql_info(status.vector, &handle_, sizeof items, items, sizeof buffer, buffer);
    Check(api_, status);
    bool hasPlan = false;
    const char* item = buffer;
    const char* const end = buffer + sizeof buffer;
    // A plan too long for the buffer ends the answer with isc_info_truncated.
    while (item + 3 <= end && *item != isc_info_end && *item != isc_info_truncated) {
        const int length = InfoLength(item + 1);
        // An item whose data would run past the buffer stops the walk and leaves `complete` false.
        if (item + 3 + length > end) break;
        if (*item == isc_info_sql_stmt_type) type_ = static_cast<int>(InfoInteger(item + 3, length));
        if (*item == isc_info_sql_get_plan) hasPlan = true;
        item += 3 + length;
    }
    const bool complete = item < end && *item == isc_info_end;
    // An INSERT without a plan reads from no query, so it stores one row, and RowsAffected answers
    // 1 without asking the server. A truncated answer may hide a plan, so it does not qualify.
    insertsOneRow_ = type_ == isc_info_sql_stmt_insert && complete && !hasPlan;
}

void Statement::DescribeOutput() {
    Status status;
    api_.dsql_describe(status.vector, &handle_, SQLDA_VERSION1, output_.Get());
    Check(api_, status);
    // The first describe reports how many columns there are. A larger descriptor is then made and
    // described again.
    if (output_.Count() > output_.Capacity()) {
        output_ = Sqlda(output_.Count());
        api_.dsql_describe(status.vector, &handle_, SQLDA_VERSION1, output_.Get());
        Check(api_, status);
    }
    columns_.clear();
    for (int i = 0; i < output_.Count(); ++i) columns_.push_back(DescribeColumn(output_.Var(i)));
    // Columns are described before AllocateBuffers marks every variable nullable, so each column
    // keeps the nullability the server reported.
    output_.AllocateBuffers();
}

bool Statement::OpensCursor() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

bool Statement::ReturnsOneRow() const { return !OpensCursor() && !columns_.empty(); }
bool Statement::IsDdl() const { return type_ == isc_info_sql_stmt_ddl; }
bool Statement::IsCommit() const { return type_ == isc_info_sql_stmt_commit; }
bool Statement::IsRollback() const { return type_ == isc_info_sql_stmt_rollback; }

void Statement::Execute(isc_tr_handle* tr, const std::vector<TVariant>& params) {
    const std::vector<TVariant>* row = &params;
    // A single row is passed on as a span of one.
    ExecuteRows(tr, ValueRows(&row, 1));
}

void Statement::ExecuteRows(isc_tr_handle* tr, ValueRows rows) {
    XSQLDA* input = parameters_.Bind(rows, api_, session_->Db(), tr);
    Status status;
    // Statements with output but no cursor (EXECUTE PROCEDURE, RETURNING) get their one row into
    // output_ in the same call.
    if (ReturnsOneRow())
        api_.dsql_execute2(status.vector, tr, Handle(), SQLDA_VERSION1, input, output_.Get());
    else
        api_.dsql_execute(status.vector, tr, Handle(), SQLDA_VERSION1, input);
    Check(api_, status);
}

int64_t Statement::RowsAffected() {
    if (insertsOneRow_) return 1;
    const char items[] = {isc_info_sql_records};
    char buffer[64] = {};
    Status status;
    api_.dsql_sql_info(status.vector, Handle(), sizeof items, items, sizeof buffer, buffer);
    Check(api_, status);
    // Any first byte other than the records tag means the server gave no counts, taken as 0.
    if (buffer[0] != isc_info_sql_records) return 0;
    int64_t rows = 0;
    const char* item = buffer + 3;
    // The walk stops at the stated length or near the buffer's end, whichever comes first, so no
    // item header is read past the buffer.
    const char* end = std::min<const char*>(item + InfoLength(buffer + 1), buffer + sizeof buffer - 3);
    while (item < end && *item != isc_info_end) {
        const int length = InfoLength(item + 1);
        // Select counts are skipped and the other three are summed, so 2 updated rows and 1
        // inserted row give 3.
        if (*item == isc_info_req_insert_count || *item == isc_info_req_update_count ||
            *item == isc_info_req_delete_count)
            rows += InfoInteger(item + 3, length);
        item += 3 + length;
    }
    return rows;
}

bool Statement::Fetch() {
    Status status;
    const ISC_STATUS result = api_.dsql_fetch(status.vector, Handle(), SQLDA_VERSION1, output_.Get());
    // The end of rows is tested before Check, which would otherwise treat it as a failure.
    if (result == kNoMoreRows) return false;
    Check(api_, status);
    return true;
}

void Statement::CloseCursor() {
    Status status;
    api_.dsql_free_statement(status.vector, Handle(), DSQL_close);
    Check(api_, status);
}

void Statement::ReadRow(isc_tr_handle* tr, std::vector<TVariant>& row) {
    // Blob columns are read by id in `tr` while the row is decoded.
    auto readBlob = [&](const ISC_QUAD& id) { return ReadBlob(api_, session_->Db(), tr, id); };
    // The row takes one value per column, whatever its size before.
    row.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        row[i] = DecodeValue(output_.Var(static_cast<int>(i)), columns_[i], readBlob);
}

}  // namespace drivers::firebird
