#include "MyConnection.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "MyResult.h"
#include "MySqlDriver.h"
#include "MyStatement.h"
#include "MyStatementText.h"

namespace drivers::mysql {

namespace {

// After a failure part-way through several statements, the results still queued must
// be read off, or the connection refuses everything that follows.
// A statement has at most this many parameters (the protocol counts them in 16 bits).
constexpr size_t kMaxParameters = 65535;
// Statements of different row counts kept prepared: a group's size, the powers of two a
// refused group splits into, the rests. Preparing one of 256 rows costs the server more
// than running it.
constexpr size_t kKeptInserts = 32;

// The bytes a value takes in the execute packet, roughly.
size_t PacketBytes(const TVariant& value) {
    switch (value.Type()) {
        case TVarType::Text: return value.GetText().size() + 9;
        case TVarType::Bytes: return value.GetBytes().data.size() + 9;
        case TVarType::Decimal: return value.GetDecimal().text.size() + 9;
        default: return 16;
    }
}

// The row, counted from 0, that the server's message names (" at row <n>", from 1);
// SIZE_MAX when it names none. Only a guide to where the refusal lies.
size_t RefusedRowOf(const DriverError& error) {
    const std::string& message = error.what();
    const size_t at = message.rfind(" at row ");
    if (at == std::string::npos) return SIZE_MAX;
    const size_t number = std::strtoull(message.c_str() + at + 8, nullptr, 10);
    return number > 0 ? number - 1 : SIZE_MAX;
}

// The one of `rows` holding the value that a duplicate key's refusal quotes ("Duplicate
// entry '<value>' for key ..."); SIZE_MAX when none or several do. Only a guide to where
// the refusal lies: a key of several columns or a value the server writes otherwise
// matches no row, or the wrong one.
size_t RowHoldingDuplicate(const DriverError& error, std::span<const std::vector<TVariant>* const> rows) {
    constexpr std::string_view kOpening = "Duplicate entry '";
    const std::string_view message = error.what();
    const size_t end = message.rfind("' for key '");
    if (error.Code() != "1062" || !message.starts_with(kOpening) || end == std::string_view::npos ||
        end < kOpening.size())
        return SIZE_MAX;
    const std::string_view value = message.substr(kOpening.size(), end - kOpening.size());
    auto holds = [&](const TVariant& field) {
        return (field.Type() == TVarType::Integer || field.Type() == TVarType::Text) && field.ToString() == value;
    };
    size_t holder = SIZE_MAX;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (std::none_of(rows[row]->begin(), rows[row]->end(), holds)) continue;
        if (holder != SIZE_MAX) return SIZE_MAX;
        holder = row;
    }
    return holder;
}

// The database and table names that `table`, a name as the server reads it (bare or in
// backquotes, with its database or without), stands for; empty when it is not such a name.
std::optional<std::pair<std::optional<std::string>, std::string>> DatabaseAndTable(const std::string& table) {
    std::vector<std::string> names;
    SqlScanner scanner(table, Dialect());
    SqlToken token;
    bool nameDue = true;
    while (scanner.Next(token)) {
        const std::string_view text = token.Text(table);
        if (!nameDue && token.Is(table, '.')) {
            nameDue = true;
            continue;
        }
        if (!nameDue || names.size() == 2) return std::nullopt;
        if (token.kind == SqlToken::Kind::Word) {
            names.emplace_back(text);
        } else if (token.kind == SqlToken::Kind::Quoted && token.closed && text.size() >= 2 && text[0] == '`') {
            std::string name;
            for (size_t at = 1; at + 1 < text.size(); ++at) {
                name += text[at];
                if (text[at] == '`') ++at;  // a doubled backquote stands for one
            }
            names.push_back(std::move(name));
        } else {
            return std::nullopt;
        }
        nameDue = false;
    }
    if (nameDue) return std::nullopt;
    if (names.size() == 1) return std::make_pair(std::nullopt, names[0]);
    return std::make_pair(std::optional<std::string>(names[0]), names[1]);
}

void DiscardPendingResults(const MyApi& api, MYSQL* conn) {
    while (api.mysql_next_result(conn) == 0) MyResultPtr(api.mysql_store_result(conn), MyResultDeleter{&api});
}

}  // namespace

MyConnection::~MyConnection() { Close(); }

void MyConnection::Open(const ConnectParams& params) {
    Close();
    session_ = std::make_shared<MySession>(LoadMyApi(params.libraryPath), params, autoCommit_);
}

void MyConnection::Close() {
    multiRowInserts_.clear();
    packetBudgetRead_ = false;
    transactionalTables_.clear();
    wroteTableWithoutTransactions_ = false;
    if (!session_) return;
    session_->Close();  // statements still holding the session now fail cleanly
    session_.reset();
}

MySession& MyConnection::Session() const {
    if (!session_) throw DriverError("The MySQL/MariaDB connection is not open");
    return *session_;
}

void MyConnection::SetAutoCommit(bool on) {
    if (on) {
        // Turning auto-commit on commits; staying in manual-commit mode keeps the transaction.
        transactionalTables_.clear();
        wroteTableWithoutTransactions_ = false;
    }
    if (session_) session_->SetAutoCommit(on);
    autoCommit_ = on;
}

void MyConnection::Commit() {
    transactionalTables_.clear();
    Session().Commit();
    wroteTableWithoutTransactions_ = false;
}

void MyConnection::Rollback() {
    transactionalTables_.clear();
    wroteTableWithoutTransactions_ = false;
    Session().Rollback();
}
void MyConnection::Savepoint(const std::string& name) { Session().Savepoint(name); }
void MyConnection::RollbackToSavepoint(const std::string& name) { Session().RollbackToSavepoint(name); }
void MyConnection::ReleaseSavepoint(const std::string& name) { Session().ReleaseSavepoint(name); }

std::unique_ptr<Result> MyConnection::Execute(const std::string& sql) {
    MySession& session = Session();
    const MyApi& api = session.Api();
    MYSQL* conn = session.Handle();
    session.SendQuery(sql);
    // The rows of a text of one statement are handed on as they arrive.
    const bool streams = StreamsItsRows(sql);

    // Several statements give several results; the last statement's is the answer.
    MyResultPtr last(nullptr, MyResultDeleter{&api});
    for (;;) {
        last.reset(streams ? api.mysql_use_result(conn) : api.mysql_store_result(conn));
        if (!last && api.mysql_field_count(conn) != 0) {
            DriverError error = session.Failure();
            DiscardPendingResults(api, conn);
            throw error;
        }
        if (streams && last) return std::make_unique<MyResult>(api, session.Stream(std::move(last)));
        session.SetRowsAffected(static_cast<int64_t>(api.mysql_affected_rows(conn)));
        int next = api.mysql_next_result(conn);
        if (next > 0) throw session.Failure();
        if (next < 0) break;
    }
    return std::make_unique<MyResult>(api, std::move(last));
}

// The client library binds values only to statements whose rows come in the binary
// protocol, which this driver does not read: the values are written into the text as
// the session's own literals instead.
std::unique_ptr<Result> MyConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    const MySession& session = Session();
    return Execute(WithLiterals(sql, params.size(), [&](size_t i) { return session.Literal(params[i]); }));
}

void MyConnection::InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows) {
    const size_t columns = target.columns.size();
    const size_t budget = PacketBudget();
    if (budget == 0) return Connection::InsertTogether(target, statement, rows);
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        size_t bytes = 0;
        while (end < rows.size() && (end - first + 1) * columns <= kMaxParameters) {
            size_t rowBytes = 0;
            for (const TVariant& value : *rows[end]) rowBytes += PacketBytes(value);
            if (end > first && bytes + rowBytes > budget) break;
            bytes += rowBytes;
            ++end;
        }
        const Rows group = rows.subspan(first, end - first);
        try {
            // one statement for all the rows stands for the savepoint they are sent in
            MultiRowInsert(target, group.size()).ExecuteRows(group, group.size() == rows.size());
        } catch (const DriverError& error) {
            // Where the message names no row, the server's diagnostics may; where they
            // cannot, a duplicate key's value may point at it.
            size_t refused = RefusedRowOf(error);
            if (refused >= group.size()) {
                const uint64_t numbered = Session().RowOfLastFailure();
                refused = numbered > 0 ? static_cast<size_t>(numbered - 1) : RowHoldingDuplicate(error, group);
            }
            if (refused < group.size()) throw RowRefusal(error, first + refused);
            throw;
        }
        first = end;
    }
}

std::vector<std::exception_ptr> MyConnection::ExecuteEachInSavepoint(
    PreparedStatement& statement, const std::vector<const std::vector<TVariant>*>& rows, const std::string& savepoint) {
    auto* mine = dynamic_cast<MyStatement*>(&statement);
    if (!mine || !mine->IsAtomic()) return Connection::ExecuteEachInSavepoint(statement, rows, savepoint);
    const bool keepsRows = !mine->InsertedTable().empty() && !HasTransactions(mine->InsertedTable());
    if (keepsRows) wroteTableWithoutTransactions_ = true;
    if (wroteTableWithoutTransactions_) return ExecuteEachAlone(*mine, rows, keepsRows);
    std::vector<std::exception_ptr> outcomes;
    outcomes.reserve(rows.size());
    for (const std::vector<TVariant>* row : rows)
        outcomes.push_back(RunInSavepoint(savepoint, [&] { mine->ExecuteForSavepoint(*row); }));
    return outcomes;
}

std::vector<std::exception_ptr> MyConnection::ExecuteEachAlone(MyStatement& statement,
                                                               const std::vector<const std::vector<TVariant>*>& rows,
                                                               bool keepsRows) {
    MySession& session = Session();
    std::vector<std::exception_ptr> outcomes;
    outcomes.reserve(rows.size());
    for (const std::vector<TVariant>* row : rows) {
        try {
            statement.Execute(*row);
            outcomes.emplace_back();
        } catch (const DriverError& error) {
            if (!session.RefusedForItsValues(error) && !keepsRows && !session.TransactionOutlivedFailure()) throw;
            outcomes.push_back(std::current_exception());
        }
    }
    return outcomes;
}

bool MyConnection::SavepointsUndoRowsOf(const InsertTarget& target) {
    return !wroteTableWithoutTransactions_ && HasTransactions(target.table);
}

bool MyConnection::HasTransactions(const std::string& table) {
    if (const auto known = transactionalTables_.find(table); known != transactionalTables_.end()) return known->second;
    // A view, a name not found or one that matches several tables (names compare without
    // regard to case here) counts as without transactions: rows one at a time are right
    // into any table.
    int tables = 0;
    bool transactions = false;
    if (const auto names = DatabaseAndTable(table)) {
        const TVariant database = names->first ? TVariant(*names->first) : TVariant();
        std::unique_ptr<Result> engines =
            Execute("SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e"
                    " ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = COALESCE(?, DATABASE()) AND t.TABLE_NAME = ?",
                    {database, TVariant(names->second)});
        for (std::vector<TVariant> row; engines->Next(row); ++tables)
            transactions = row.size() == 1 && row[0].ToString() == "YES";
    }
    const bool transactional = tables == 1 && transactions;
    transactionalTables_.emplace(table, transactional);
    return transactional;
}

MyStatement& MyConnection::MultiRowInsert(const InsertTarget& target, size_t rowCount) {
    std::string row = "(";
    for (size_t i = 0; i < target.columns.size(); ++i) row += i > 0 ? ", ?" : "?";
    row += ")";
    std::string sql = "INSERT INTO " + target.table + " (";
    for (size_t i = 0; i < target.columns.size(); ++i) sql += (i > 0 ? ", " : "") + QuoteIdentifier(target.columns[i]);
    sql += ") VALUES ";
    sql.reserve(sql.size() + rowCount * (row.size() + 2));
    for (size_t i = 0; i < rowCount; ++i) sql += (i > 0 ? ", " : "") + row;
    for (size_t i = 0; i < multiRowInserts_.size(); ++i) {
        if (multiRowInserts_[i].sql != sql) continue;
        std::rotate(multiRowInserts_.begin() + static_cast<std::ptrdiff_t>(i),
                    multiRowInserts_.begin() + static_cast<std::ptrdiff_t>(i) + 1, multiRowInserts_.end());
        return *multiRowInserts_.back().statement;
    }
    if (multiRowInserts_.size() >= kKeptInserts) multiRowInserts_.erase(multiRowInserts_.begin());
    auto statement = std::make_unique<MyStatement>(session_, sql);
    multiRowInserts_.push_back({std::move(sql), std::move(statement)});
    return *multiRowInserts_.back().statement;
}

size_t MyConnection::PacketBudget() {
    if (packetBudgetRead_) return packetBudget_;
    std::unique_ptr<Result> result = Execute("SELECT @@max_allowed_packet, @@sql_mode");
    std::vector<TVariant> row;
    packetBudget_ = 0;
    if (result->Next(row) && row.size() == 2 && row[1].ToString().find("STRICT_") != std::string::npos) {
        const int64_t limit = std::strtoll(row[0].ToString().c_str(), nullptr, 10);
        // half of it, for the packet's own bytes and the estimate's misses
        packetBudget_ = limit > 2048 ? static_cast<size_t>(limit / 2) : 1024;
    }
    packetBudgetRead_ = true;
    return packetBudget_;
}

std::unique_ptr<PreparedStatement> MyConnection::Prepare(const std::string& sql) {
    Session();
    return std::make_unique<MyStatement>(session_, sql);
}

}  // namespace drivers::mysql
