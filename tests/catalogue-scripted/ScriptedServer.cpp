/*
 * Replaces real database connections of one server kind with in-memory ones that answer from a
 * script. ScriptedServer installs a factory whose connections all share one State with it: tests
 * write replies into it through Answer, connections append every statement, bound value and login
 * to it, and tests read and clear those records through the Take methods and Logins. A reply is
 * looked up first by statement text plus bound values, then by text alone, and is served row by
 * row through ScriptedResult, optionally ending in a driver error.
 */
#include "ScriptedServer.h"

#include <map>
#include <utility>

namespace scripted {

// Shared through shared_ptr by the server and each connection, so records outlive closed
// connections and connections made later see replies scripted earlier.
struct ScriptedServer::State {
    std::map<std::string, Reply> script;
    // Keyed on statement text and the bound values as strings; a match here wins over script.
    std::map<std::pair<std::string, std::vector<std::string>>, Reply> boundScript;
    std::vector<std::string> statements;
    // Pushed together with statements, so index i of both describes the same statement; a
    // statement without parameters gets an empty entry.
    std::vector<std::vector<std::string>> boundValues;  // one entry per statement
    std::vector<drivers::ConnectParams> logins;
    std::string loginRefusal;
    int openConnections = 0;
};

namespace {

// The engines hand a statement over as the lines of their SQL text, each ended by
// CR LF; the statement the reader wrote is the text without the last one.
std::string WithoutLastLineEnd(const std::string& text) {
    // "SELECT 1\r\n" becomes "SELECT 1"; the size check keeps the subtraction from wrapping on
    // text shorter than CR LF, only one line end is removed, and text without one is returned
    // unchanged.
    const std::string lineEnd = "\r\n";
    if (text.size() >= lineEnd.size() && text.compare(text.size() - lineEnd.size(), lineEnd.size(), lineEnd) == 0)
        return text.substr(0, text.size() - lineEnd.size());
    return text;
}

// Holds its own copy of the reply, so re-scripting the same key later does not change a result
// already handed out.
class ScriptedResult : public drivers::Result {
public:
    explicit ScriptedResult(const Reply& reply) : reply_(reply) {
        for (const Column& column : reply_.columns) {
            drivers::ColumnInfo info;
            info.name = column.name;
            info.fieldType = column.type;
            columns_.push_back(std::move(info));
        }
    }

    const std::vector<drivers::ColumnInfo>& Columns() const override { return columns_; }

    // The failure is checked before the end of rows, so a FailureAfter reply with 2 rows returns
    // both and the third call throws instead of returning false.
    bool Next(std::vector<TVariant>& row) override {
        if (!reply_.failure.empty() && static_cast<int>(next_) == reply_.rowsBeforeFailure)
            throw drivers::DriverError(reply_.failure);
        if (next_ >= reply_.rows.size()) return false;
        row = reply_.rows[next_++];
        return true;
    }

private:
    const Reply reply_;
    std::vector<drivers::ColumnInfo> columns_;
    std::size_t next_ = 0;
};

class ScriptedConnection : public drivers::Connection {
public:
    ScriptedConnection(drivers::ServerKind kind, std::shared_ptr<ScriptedServer::State> state)
        : kind_(kind), state_(std::move(state)) {}
    ~ScriptedConnection() override { Close(); }

    drivers::ServerKind Kind() const override { return kind_; }
    // The kind's own, as its driver would read and write the statements.
    const drivers::SqlDialect& Dialect() const override { return drivers::DialectOf(kind_); }

    // The login is recorded before the refusal check, so refused attempts still appear in
    // Logins(); a second Open on an open connection is not counted again.
    void Open(const drivers::ConnectParams& params) override {
        state_->logins.push_back(params);
        if (!state_->loginRefusal.empty()) throw drivers::DriverError(state_->loginRefusal, "18456");
        if (!open_) ++state_->openConnections;
        open_ = true;
    }

    // Decrements only when open, so the destructor's Close after an explicit one does not count
    // twice.
    void Close() override {
        if (open_) --state_->openConnections;
        open_ = false;
    }

    bool IsOpen() const override { return open_; }
    void SetAutoCommit(bool on) override { autoCommit_ = on; }
    bool AutoCommit() const override { return autoCommit_; }
    void Commit() override {}
    void Rollback() override {}
    void Savepoint(const std::string&) override {}
    void RollbackToSavepoint(const std::string&) override {}
    void ReleaseSavepoint(const std::string&) override {}

    std::unique_ptr<drivers::Result> Execute(const std::string& text) override { return Execute(text, {}); }

    // The statement and its values are recorded before the open check and the lookup, so
    // statements on a closed connection or without a scripted answer still appear. Values are kept
    // as ToString text, which is what bound-value keys must match.
    std::unique_ptr<drivers::Result> Execute(const std::string& text, const std::vector<TVariant>& params) override {
        const std::string sql = WithoutLastLineEnd(text);
        state_->statements.push_back(sql);
        std::vector<std::string>& values = state_->boundValues.emplace_back();
        for (const TVariant& value : params) values.push_back(value.ToString());
        if (!open_) throw drivers::DriverError("The scripted connection is not open");
        const Reply* reply = nullptr;
        if (const auto bound = state_->boundScript.find({sql, values}); bound != state_->boundScript.end())
            reply = &bound->second;
        else if (const auto answer = state_->script.find(sql); answer != state_->script.end())
            reply = &answer->second;
        if (!reply) throw drivers::DriverError("No scripted answer for: " + sql);
        // A failure with a negative rowsBeforeFailure is raised here, before any result exists.
        if (!reply->failure.empty() && reply->rowsBeforeFailure < 0) throw drivers::DriverError(reply->failure);
        return std::make_unique<ScriptedResult>(*reply);
    }

    int64_t RowsAffected() const override { return 0; }

    // Readers must therefore go through Execute with parameters.
    std::unique_ptr<drivers::PreparedStatement> Prepare(const std::string& sql) override {
        throw drivers::DriverError("The scripted connection prepares nothing: " + sql);
    }

    // The kind's own markers, as its driver writes them.
    std::string ParameterMarker(int index) const override {
        // The index is zero-based: index 0 gives ":1", or "@P1" for MsSql.
        return (kind_ == drivers::ServerKind::MsSql ? "@P" : ":") + std::to_string(index + 1);
    }

private:
    const drivers::ServerKind kind_;
    const std::shared_ptr<ScriptedServer::State> state_;
    bool open_ = false;
    bool autoCommit_ = true;
};

}  // namespace

// Every column is typed ftString; use TypedRows for other types.
Reply Rows(const std::vector<std::string>& columnNames, std::vector<std::vector<TVariant>> rows) {
    std::vector<Column> columns;
    for (const std::string& name : columnNames) columns.push_back({name, ftString});
    return TypedRows(std::move(columns), std::move(rows));
}

Reply TypedRows(std::vector<Column> columns, std::vector<std::vector<TVariant>> rows) {
    Reply reply;
    reply.columns = std::move(columns);
    reply.rows = std::move(rows);
    return reply;
}

Reply Failure(const std::string& message) {
    Reply reply;
    reply.failure = message;
    return reply;
}

// With 3 rows, rowsBeforeFailure becomes 3, so all rows are served before the error.
Reply FailureAfter(Reply rows, const std::string& message) {
    rows.failure = message;
    rows.rowsBeforeFailure = static_cast<int>(rows.rows.size());
    return rows;
}

// The factory already installed for this kind is kept in enclosing_ and put back by the
// destructor, so nested servers of one kind unwind in order.
ScriptedServer::ScriptedServer(drivers::ServerKind kind) : kind_(kind), state_(std::make_shared<State>()) {
    enclosing_ = drivers::SetConnectionFactoryForTests(
        kind_, [kind, state = state_] { return std::make_unique<ScriptedConnection>(kind, state); });
}

ScriptedServer::~ScriptedServer() { drivers::SetConnectionFactoryForTests(kind_, std::move(enclosing_)); }

// Replaces any earlier reply for the same text.
void ScriptedServer::Answer(const std::string& sql, Reply reply) { state_->script[sql] = std::move(reply); }

void ScriptedServer::Answer(const std::string& sql, const std::vector<std::string>& values, Reply reply) {
    state_->boundScript[{sql, values}] = std::move(reply);
}

void ScriptedServer::RefuseLogins(const std::string& message) { state_->loginRefusal = message; }

// Returns the records and leaves them empty for the next check.
std::vector<std::string> ScriptedServer::TakeStatements() { return std::exchange(state_->statements, {}); }

std::vector<std::vector<std::string>> ScriptedServer::TakeBoundValues() {
    return std::exchange(state_->boundValues, {});
}

const std::vector<drivers::ConnectParams>& ScriptedServer::Logins() const { return state_->logins; }

int ScriptedServer::OpenConnections() const { return state_->openConnections; }

}  // namespace scripted
