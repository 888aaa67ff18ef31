/*
 * Runs one prepared SQLite statement again and again with bound parameters and reports how many
 * rows it changed. BindParameter maps each TVariant type to a bind call and writes dates and times
 * as ISO text into room the caller gives. SqlitePrepared keeps one such slot per parameter in
 * dateRoom_, so a date bound in place (SQLITE_STATIC) still points at live text when Run steps.
 * Run checks the parameter count, has the session begin a transaction when one is needed, binds,
 * steps to the end, and resets and unbinds on the way out, whether it returns or raises.
 */
#include "drivers/sqlite/SqlitePrepared.h"

#include <cmath>
#include <string>

#include "drivers/sqlite/SqliteError.h"

namespace drivers::sqlite {

void BindParameter(const Statement& statement, int position, const TVariant& value, bool copy, char* dateRoom) {
    const Api& api = statement.api();
    sqlite3_stmt* stmt = statement.get();
    // Values that outlive the step may be read in place (SQLITE_STATIC); others are copied.
    const sqlite3_destructor_type lifetime = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    // The text is bound with its explicit size, so a string holding NUL bytes is kept whole.
    auto text = [&](const std::string& s) {
        return api.bind_text64(stmt, position, s.data(), s.size(), lifetime, SQLITE_UTF8);
    };
    // The length is taken from the end pointer the Put function returned, so only the ISO text
    // just written is bound.
    auto dateText = [&](const char* end) {
        return api.bind_text64(stmt, position, dateRoom, static_cast<sqlite3_uint64>(end - dateRoom), lifetime,
                               SQLITE_UTF8);
    };
    int rc = SQLITE_OK;
    switch (value.Type()) {
        case TVarType::Null: rc = api.bind_null(stmt, position); break;
        case TVarType::Boolean: rc = api.bind_int64(stmt, position, value.GetBoolean() ? 1 : 0); break;
        case TVarType::Integer: rc = api.bind_int64(stmt, position, value.GetInteger()); break;
        case TVarType::Float:
            // SQLite stores a NaN as NULL, which would read back as no value at all.
            if (std::isnan(value.GetFloat()))
                throw DriverError("Parameter " + std::to_string(position) + " is NaN, which SQLite cannot store");
            rc = api.bind_double(stmt, position, value.GetFloat());
            break;
        case TVarType::Decimal: rc = text(value.GetDecimal().text); break;
        case TVarType::Text: rc = text(value.GetText()); break;
        case TVarType::Date: rc = dateText(PutIsoDate(dateRoom, value.GetDate())); break;
        case TVarType::Time: rc = dateText(PutIsoTime(dateRoom, value.GetTime())); break;
        case TVarType::DateTime: rc = dateText(PutIsoDateTime(dateRoom, value.GetDateTime())); break;
        case TVarType::Bytes: {
            const std::string& bytes = value.GetBytes().data;
            rc = api.bind_blob64(stmt, position, bytes.data(), bytes.size(), lifetime);
            break;
        }
    }
    // The error is read from the session's handle; Statement::session raises instead if the
    // connection has already closed.
    if (rc != SQLITE_OK)
        throw MakeError(api, statement.session().db(), rc, "Cannot bind parameter " + std::to_string(position));
}

void CheckParameterCount(const Statement& statement, size_t given) {
    const int count = statement.api().bind_parameter_count(statement.get());
    // For example, 3 values given to a statement with 2 placeholders raise here, before anything
    // is bound.
    if (static_cast<int>(given) != count)
        throw DriverError("The statement takes " + std::to_string(count) + " parameters, " + std::to_string(given) +
                          " were given");
}

SqlitePrepared::SqlitePrepared(Statement statement)
    : statement_(std::move(statement)),
      paramCount_(statement_.api().bind_parameter_count(statement_.get())),
      dateRoom_(static_cast<size_t>(paramCount_) * kIsoTextRoom) {}

int64_t SqlitePrepared::Execute(const std::vector<TVariant>& params) { return Run(params, true); }

int64_t SqlitePrepared::ExecuteAndCommit(const std::vector<TVariant>& params) {
    Session& session = statement_.session();
    // Outside a transaction SQLite commits a statement on its own, which is the same as
    // beginning a transaction for it alone and committing that.
    if (session.api().get_autocommit(session.db())) return Run(params, false);
    // A transaction is open: the statement runs inside it, and the COMMIT then covers it together
    // with any earlier work in that transaction.
    const int64_t affected = Run(params, true);
    session.Exec("COMMIT");
    return affected;
}

int64_t SqlitePrepared::Run(const std::vector<TVariant>& params, bool beginTransaction) {
    CheckParameterCount(statement_, params.size());
    Session& session = statement_.session();
    const Api& api = session.api();
    if (beginTransaction) session.BeginTransactionFor(statement_.get());

    // Unbinds and resets however the step ends, so the next Execute starts clean.
    struct Rewind {
        SqlitePrepared& self;
        ~Rewind() {
            const Api& api = self.statement_.api();
            // This destructor also runs when binding or stepping raises, so a half-bound or failed
            // statement is left ready for the next call.
            api.reset(self.statement_.get());
            api.clear_bindings(self.statement_.get());
        }
    } rewind{*this};

    // Binding with copy false reads values in place; this holds because params lives through the
    // step and each date slot belongs to one parameter.
    for (int i = 0; i < paramCount_; ++i)
        BindParameter(statement_, i + 1, params[static_cast<size_t>(i)], false,
                      dateRoom_.data() + static_cast<size_t>(i) * kIsoTextRoom);
    // changes() keeps the count of the last statement that changed rows, so comparing
    // total_changes before and after tells whether this one changed any; a SELECT then reports 0
    // rather than an earlier statement's count.
    int before = api.total_changes(session.db());
    // Steps until SQLITE_DONE, discarding any rows the statement returns.
    while (statement_.Step()) {
    }
    return api.total_changes(session.db()) != before ? api.changes(session.db()) : 0;
}

}  // namespace drivers::sqlite
