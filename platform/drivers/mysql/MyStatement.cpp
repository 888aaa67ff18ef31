/*
 * Prepares one server-side statement on a session shared with its connection, binds each call's
 * values into parameter buffers the statement keeps, and executes it in one round trip. Every
 * execution path checks the value count first, then lets the session send what must go before the
 * statement, then binds and calls Send. ExecuteForSavepoint and ExecuteRows may mark the statement
 * as standing for the savepoint just set, but only when the statement is atomic. ExecuteAndCommit
 * skips that preamble and the separate COMMIT when the session reports the statement would be
 * alone in its transaction. Send raises the session's Failure on any refused step and calls
 * Succeeded only once every reply has been read.
 */
#include "MyStatement.h"

#include <cstring>

#include "MyError.h"
#include "MySqlDriver.h"
#include "MyStatementText.h"

namespace drivers::mysql {

namespace {

// Starts from all zeros, so the parts a kind does not carry stay 0: a TIME value has year, month
// and day 0, and a DATE value has every time part 0.
MYSQL_TIME ToMysqlTime(const TDate* date, const TTime* time, enum_mysql_timestamp_type kind) {
    MYSQL_TIME value;
    std::memset(&value, 0, sizeof value);
    if (date) {
        value.year = static_cast<unsigned int>(date->year);
        value.month = static_cast<unsigned int>(date->month);
        value.day = static_cast<unsigned int>(date->day);
    }
    if (time) {
        value.hour = static_cast<unsigned int>(time->hour);
        value.minute = static_cast<unsigned int>(time->minute);
        value.second = static_cast<unsigned int>(time->second);
        value.second_part = static_cast<unsigned long>(time->microsecond);
    }
    value.time_type = kind;
    return value;
}

}  // namespace

// The statement's deleter takes the session's API, and Handle raises when the session is already
// closed. An init failure is read from the connection and a prepare failure from the statement.
MyStatement::MyStatement(std::shared_ptr<MySession> session, const std::string& sql)
    : session_(std::move(session)), stmt_(nullptr, MyStmtDeleter{&session_->Api()}) {
    const MyApi& api = session_->Api();
    MYSQL* conn = session_->Handle();
    stmt_.reset(api.mysql_stmt_init(conn));
    if (!stmt_) throw MakeMyError(api, conn);
    if (api.mysql_stmt_prepare(stmt_.get(), sql.data(), sql.size())) throw MakeMyError(api, stmt_.get());
    const std::string word = FirstWord(sql, Dialect());
    // Only these four kinds may stand for a savepoint; a CALL, a SELECT or any other first word
    // leaves atomic_ false.
    atomic_ = word == "INSERT" || word == "REPLACE" || word == "UPDATE" || word == "DELETE";
    insertedTable_ = mysql::InsertedTable(sql);
    // The buffers are sized once to the server's parameter count and never resized afterwards, so
    // the pointers that Bind stores into scalars_ and lengths_ stay valid.
    const unsigned long count = api.mysql_stmt_param_count(stmt_.get());
    binds_.resize(count);
    scalars_.resize(count);
    lengths_.resize(count);
}

// The index must be below the parameter count; every caller has checked the count before binding.
void MyStatement::Bind(size_t index, const TVariant& value) {
    MYSQL_BIND& bind = binds_[index];
    Scalar& scalar = scalars_[index];
    // Clears whatever the previous binding left in this slot, such as a length pointer.
    std::memset(&bind, 0, sizeof bind);
    // Points at the value's own bytes, with no copy, so the value must outlive Send.
    auto bindBytes = [&](enum_field_types type, const std::string& bytes) {
        bind.buffer_type = type;
        bind.buffer = const_cast<char*>(bytes.data());  // only read while sending
        // The same length goes into buffer_length and into lengths_[index], and bind.length points
        // at the latter.
        bind.buffer_length = lengths_[index] = static_cast<unsigned long>(bytes.size());
        bind.length = &lengths_[index];
    };
    auto bindTime = [&](enum_field_types type, const MYSQL_TIME& time) {
        // ToMysqlTime returns a temporary, so it is copied into this parameter's own storage
        // before its address is taken.
        scalar.time = time;
        bind.buffer_type = type;
        bind.buffer = &scalar.time;
    };

    switch (value.Type()) {
        // NULL needs no buffer.
        case TVarType::Null: bind.buffer_type = MYSQL_TYPE_NULL; break;
        case TVarType::Boolean:
            // true is sent as TINYINT 1 and false as 0.
            scalar.tiny = value.GetBoolean() ? 1 : 0;
            bind.buffer_type = MYSQL_TYPE_TINY;
            bind.buffer = &scalar.tiny;
            break;
        case TVarType::Integer:
            scalar.integer = value.GetInteger();
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &scalar.integer;
            break;
        case TVarType::Float:
            scalar.real = value.GetFloat();
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &scalar.real;
            break;
        case TVarType::Decimal: bindBytes(MYSQL_TYPE_NEWDECIMAL, value.GetDecimal().text); break;
        case TVarType::Text: bindBytes(MYSQL_TYPE_STRING, value.GetText()); break;
        case TVarType::Bytes: bindBytes(MYSQL_TYPE_BLOB, value.GetBytes().data); break;
        case TVarType::Date:
            bindTime(MYSQL_TYPE_DATE, ToMysqlTime(&value.GetDate(), nullptr, MYSQL_TIMESTAMP_DATE));
            break;
        case TVarType::Time:
            bindTime(MYSQL_TYPE_TIME, ToMysqlTime(nullptr, &value.GetTime(), MYSQL_TIMESTAMP_TIME));
            break;
        case TVarType::DateTime: {
            const TDateTime& dt = value.GetDateTime();
            bindTime(MYSQL_TYPE_DATETIME, ToMysqlTime(&dt.date, &dt.time, MYSQL_TIMESTAMP_DATETIME));
            break;
        }
    }
}

// Raises before anything is sent, so a wrong count never reaches the session.
void MyStatement::CheckParamCount(const std::vector<TVariant>& params) const {
    if (params.size() != binds_.size())
        throw DriverError("The statement has " + std::to_string(binds_.size()) + " parameters, but " +
                          std::to_string(params.size()) + " values were given");
}

int64_t MyStatement::Execute(const std::vector<TVariant>& params) {
    CheckParamCount(params);
    // The preamble goes first, so whatever must run ahead of the statement reaches the server
    // before it.
    session_->PrepareForStatement();
    return Run(params);
}

int64_t MyStatement::ExecuteForSavepoint(const std::vector<TVariant>& params) {
    CheckParamCount(params);
    // A statement that is not atomic, such as a CALL, gets its savepoint sent explicitly rather
    // than standing for it.
    session_->PrepareForStatement(atomic_);
    return Run(params);
}

int64_t MyStatement::ExecuteAndCommit(const std::vector<TVariant>& params) {
    // In auto-commit mode the server already commits each statement, so there is nothing more to
    // do.
    if (session_->AutoCommit()) return Execute(params);
    CheckParamCount(params);
    // Alone in its transaction, the statement is committed by the server with its own
    // reply; a failing one commits nothing.
    if (session_->NextStatementCommitsAlone()) return Run(params);
    // Otherwise the statement runs after its preamble, and the transaction is then committed in a
    // second round trip.
    const int64_t rows = Execute(params);
    session_->Commit();
    return rows;
}

// The values of all rows together must match the parameters. For example, 3 rows of 4 values fill
// a 12-marker INSERT, row by row in order.
int64_t MyStatement::ExecuteRows(std::span<const std::vector<TVariant>* const> rows, bool forSavepoint) {
    size_t count = 0;
    for (const std::vector<TVariant>* row : rows) count += row->size();
    if (count != binds_.size())
        throw DriverError("The statement has " + std::to_string(binds_.size()) + " parameters, but " +
                          std::to_string(count) + " values were given");
    // A group of rows stands for its savepoint only if asked to and if the statement is atomic.
    session_->PrepareForStatement(forSavepoint && atomic_);
    session_->Handle();  // fails when the connection was closed
    size_t at = 0;
    for (const std::vector<TVariant>* row : rows)
        for (const TVariant& value : *row) Bind(at++, value);
    return Send();
}

// Skips PrepareForStatement; it is used directly only when NextStatementCommitsAlone has just said
// that nothing needs to go first.
int64_t MyStatement::Run(const std::vector<TVariant>& params) {
    session_->Handle();  // fails when the connection was closed
    for (size_t i = 0; i < params.size(); ++i) Bind(i, params[i]);
    return Send();
}

int64_t MyStatement::Send() {
    const MyApi& api = session_->Api();
    MYSQL_STMT* stmt = stmt_.get();
    // A statement with no markers binds nothing.
    if (!binds_.empty() && api.mysql_stmt_bind_param(stmt, binds_.data())) throw session_->Failure(stmt);
    if (api.mysql_stmt_execute(stmt)) throw session_->Failure(stmt);
    int64_t rows = 0;
    // With no result columns, the count is the rows the statement changed.
    if (api.mysql_stmt_field_count(stmt) == 0) {
        rows = static_cast<int64_t>(api.mysql_stmt_affected_rows(stmt));
    } else {
        // rows of a prepared SELECT are counted, not read, and must leave the connection
        if (api.mysql_stmt_store_result(stmt)) throw session_->Failure(stmt);
        // After the rows are stored, this gives the number of rows the SELECT returned; the rows
        // are then freed unread.
        rows = static_cast<int64_t>(api.mysql_stmt_affected_rows(stmt));
        api.mysql_stmt_free_result(stmt);
    }
    // Called only once every reply has arrived, so the session's status flags are current again.
    session_->Succeeded();
    return rows;
}

}  // namespace drivers::mysql
