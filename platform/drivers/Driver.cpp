#include "drivers/Driver.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

void PreparedStatement::StartExecuteAndCommit(const std::vector<TVariant>& params) {
    startedFailure_ = nullptr;
    try {
        startedRows_ = ExecuteAndCommit(params);
    } catch (...) {
        startedFailure_ = std::current_exception();
    }
}

int64_t PreparedStatement::FinishExecuteAndCommit() {
    if (std::exception_ptr failure = std::exchange(startedFailure_, nullptr)) std::rethrow_exception(failure);
    return startedRows_;
}

namespace {

// The fewest rows worth a group of their own.
constexpr size_t kSmallestGroup = 4;
// The rows the pace remembers: older ones count for half each time this many more go.
constexpr double kPaceMemory = 1024;

size_t RefusedRow(const std::exception_ptr& refusal) {
    if (!refusal) return SIZE_MAX;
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

void Connection::RefusalPace::Sent(size_t rows) {
    rows_ += static_cast<double>(rows);
    if (rows_ <= 2 * kPaceMemory) return;
    rows_ /= 2;
    refusals_ /= 2;
}

// A group of g rows with refusals every `gap` rows costs about groupCost/g + g/(2 gap) a
// row, least at g = sqrt(2 groupCost gap).
size_t Connection::RefusalPace::GroupSize(size_t most, double groupCost) const {
    if (refusals_ < 0.5) return most;
    const double gap = std::max(rows_, 1.0) / refusals_;
    if (gap < 2) return 1;  // nearly every row refused: rows alone cost least
    const double best = std::sqrt(2 * groupCost * gap);
    return std::clamp(std::bit_floor(static_cast<size_t>(best)), kSmallestGroup, std::max(most, kSmallestGroup));
}

std::vector<std::exception_ptr> Connection::InsertEachInSavepoint(const InsertTarget& target,
                                                                  PreparedStatement& statement,
                                                                  const std::vector<const std::vector<TVariant>*>& rows,
                                                                  const std::string& savepoint) {
    // a row of defaults only: no bulk form names no columns
    if (!InsertsInBulk() || target.columns.empty() || rows.size() < 2 || !SavepointsUndoRowsOf(target))
        return ExecuteEachInSavepoint(statement, rows, savepoint);
    std::vector<std::exception_ptr> outcomes(rows.size());
    InsertInGroups(target, statement, Rows(rows), savepoint, outcomes.data());
    return outcomes;
}

void Connection::InsertInGroups(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                                const std::string& savepoint, std::exception_ptr* outcomes, bool paced) {
    for (size_t at = 0; at < rows.size();) {
        const size_t group = paced ? std::min(pace_.GroupSize(MostRowsTogether(), GroupCostInRows()), rows.size() - at)
                                   : rows.size() - at;
        at += InsertGroup(target, statement, rows.subspan(at, group), savepoint, outcomes + at);
    }
}

size_t Connection::InsertGroup(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                               const std::string& savepoint, std::exception_ptr* outcomes) {
    if (rows.size() == 1) return InsertAlone(statement, *rows[0], savepoint, outcomes[0]);
    const std::exception_ptr refusal = SendTogether(target, statement, rows, savepoint);
    return refusal ? SettleRefused(target, statement, rows, refusal, savepoint, outcomes) : rows.size();
}

// `rows` were refused together with `refusal`, or are known to hold a row the server refuses.
size_t Connection::SettleRefused(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                                 const std::exception_ptr& refusal, const std::string& savepoint,
                                 std::exception_ptr* outcomes) {
    if (rows.size() == 1) return InsertAlone(statement, *rows[0], savepoint, outcomes[0]);
    if (const size_t refused = RefusedRow(refusal); refused < rows.size()) {
        // The rows before it go together again and it goes alone; the rows after it go
        // with the next group.
        InsertInGroups(target, statement, rows.first(refused), savepoint, outcomes, false);
        return refused + InsertAlone(statement, *rows[refused], savepoint, outcomes[refused]);
    }
    // The server stops at the first row it refuses: that row is in the first part when the
    // first part is refused too, else in the second. The first part holds a power of two
    // rows, so that the few sizes of bulk statement a server prepares once serve every split.
    const size_t half = std::bit_floor(rows.size() - 1);
    const Rows first = rows.first(half);
    if (half == 1) {
        InsertAlone(statement, *first[0], savepoint, outcomes[0]);
        if (outcomes[0]) return 1;
    } else if (const std::exception_ptr firstRefusal = SendTogether(target, statement, first, savepoint)) {
        return SettleRefused(target, statement, first, firstRefusal, savepoint, outcomes);
    }
    // Split without sending it whole: a guess, checked as every row is, since each still
    // finds its outcome by being sent.
    return half + SettleRefused(target, statement, rows.subspan(half), nullptr, savepoint, outcomes + half);
}

std::exception_ptr Connection::SendTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                                            const std::string& savepoint) {
    std::exception_ptr refusal = RunInSavepoint(savepoint, [&] { InsertTogether(target, statement, rows); });
    if (!refusal) pace_.Sent(rows.size());
    return refusal;
}

size_t Connection::InsertAlone(PreparedStatement& statement, const std::vector<TVariant>& row,
                               const std::string& savepoint, std::exception_ptr& outcome) {
    outcome = ExecuteEachInSavepoint(statement, {&row}, savepoint)[0];
    pace_.Sent(1);
    if (outcome) pace_.Refused();
    return 1;
}

void Connection::InsertTogether(const InsertTarget&, PreparedStatement& statement, Rows rows) {
    for (size_t row = 0; row < rows.size(); ++row) {
        try {
            statement.Execute(*rows[row]);
        } catch (const DriverError& error) {
            throw RowRefusal(error, row);
        }
    }
}

}  // namespace drivers
