#include "drivers/Driver.h"

#include <algorithm>

namespace drivers {

const char* ServerKindName(ServerKind kind) {
    switch (kind) {
        case ServerKind::PostgreSql: return "PostgreSQL";
        case ServerKind::MySql: return "MySQL/MariaDB";
        case ServerKind::SQLite: return "SQLite";
        case ServerKind::Firebird: return "Firebird";
        case ServerKind::MsSql: return "SQL Server";
        case ServerKind::Oracle: return "Oracle";
    }
    return "unknown";
}

namespace {

constexpr size_t kFirstPieceAfterRefusal = 32;

size_t RefusedRow(const std::exception_ptr& refusal) {
    try {
        std::rethrow_exception(refusal);
    } catch (const RowRefusal& known) {
        return known.Row();
    } catch (...) {
        return SIZE_MAX;
    }
}

}  // namespace

std::exception_ptr Connection::RunInSavepoint(const std::string& savepoint, const std::function<void()>& work) {
    Savepoint(savepoint);
    try {
        work();
    } catch (const std::exception&) {
        std::exception_ptr failure = std::current_exception();
        RollbackToSavepoint(savepoint);
        // Left in place, every undone piece of work would nest the next savepoint one level deeper.
        ReleaseSavepoint(savepoint);
        return failure;
    }
    ReleaseSavepoint(savepoint);
    return nullptr;
}

std::vector<std::exception_ptr> Connection::ExecuteEachInSavepoint(
    PreparedStatement& statement, const std::vector<const std::vector<TVariant>*>& rows, const std::string& savepoint) {
    std::vector<std::exception_ptr> outcomes;
    outcomes.reserve(rows.size());
    for (const std::vector<TVariant>* row : rows)
        outcomes.push_back(RunInSavepoint(savepoint, [&] { statement.Execute(*row); }));
    return outcomes;
}

std::vector<std::exception_ptr> Connection::InsertEachInSavepoint(const InsertTarget& target,
                                                                  PreparedStatement& statement,
                                                                  const std::vector<const std::vector<TVariant>*>& rows,
                                                                  const std::string& savepoint) {
    // a row of defaults only: no bulk form names no columns
    if (!InsertsInBulk() || target.columns.empty() || rows.size() < 2)
        return ExecuteEachInSavepoint(statement, rows, savepoint);
    std::vector<std::exception_ptr> outcomes(rows.size());
    InsertOrSplit(target, statement, Rows(rows), savepoint, outcomes.data());
    return outcomes;
}

void Connection::InsertOrSplit(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                               const std::string& savepoint, std::exception_ptr* outcomes) {
    if (rows.empty()) return;
    if (rows.size() == 1) {
        outcomes[0] = ExecuteEachInSavepoint(statement, {rows[0]}, savepoint)[0];
        return;
    }
    const std::exception_ptr refusal = RunInSavepoint(savepoint, [&] { InsertTogether(target, statement, rows); });
    if (!refusal) return;
    if (const size_t refused = RefusedRow(refusal); refused < rows.size()) {
        // The server took the rows before it: they go together again, it goes alone. The
        // rows after it go in pieces that double, as one refusal is seldom alone and every
        // refusal costs sending the rest again.
        InsertOrSplit(target, statement, rows.first(refused), savepoint, outcomes);
        InsertOrSplit(target, statement, rows.subspan(refused, 1), savepoint, outcomes + refused);
        size_t piece = kFirstPieceAfterRefusal;
        for (size_t at = refused + 1; at < rows.size(); at += piece, piece *= 2) {
            piece = std::min(piece, rows.size() - at);
            InsertOrSplit(target, statement, rows.subspan(at, piece), savepoint, outcomes + at);
        }
        return;
    }
    const size_t half = rows.size() / 2;
    InsertOrSplit(target, statement, rows.first(half), savepoint, outcomes);
    InsertOrSplit(target, statement, rows.subspan(half), savepoint, outcomes + half);
}

void Connection::InsertTogether(const InsertTarget&, PreparedStatement& statement, Rows rows) {
    for (const std::vector<TVariant>* row : rows) statement.Execute(*row);
}

}  // namespace drivers
