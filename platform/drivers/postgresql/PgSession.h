#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PgApi.h"
#include "PgCatalog.h"
#include "PgHandles.h"
#include "PgPipeline.h"
#include "PgRowStream.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

// One open libpq connection, shared by the connection object and the statements
// prepared on it. Closing it makes those statements fail cleanly instead of touching a
// freed handle.
class PgSession {
public:
    // Connects; raises DriverError with libpq's message when the server refuses.
    PgSession(const PgApi& api, const ConnectParams& params, bool autoCommit);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    const PgApi& Api() const { return api_; }
    bool IsOpen() const;
    void Close();
    // The live handle, with the deferred transaction control sent; raises DriverError
    // when the session was closed.
    PGconn* Handle();

    bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();
    void Savepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);
    void ReleaseSavepoint(const std::string& name);
    // Starts the transaction of manual-commit mode before the first statement.
    void BeginIfNeeded();

    // Runs a prepared statement, with the deferred transaction control and, when
    // `commit`, its COMMIT in the same round trip. A statement that has its transaction
    // to itself runs as one the server commits on its own.
    PgResultPtr RunPrepared(const PgPreparedCall& call, bool commit);
    // RunPrepared with its commit, in two halves, for a statement that has its transaction
    // to itself and so runs as one the server commits on its own: Send sends it without
    // waiting and gives true; false, nothing sent, for any other. Finish waits for the
    // result of the statement sent, raising as RunPrepared does; until then nothing else
    // may use the session.
    bool SendPreparedAlone(const PgPreparedCall& call);
    PgResultPtr FinishPreparedAlone();
    // Runs `count` executions of a prepared statement in manual-commit mode, each in the
    // savepoint `savepoint` of its own, many to a round trip. `bind(i)` gives the i-th,
    // valid until the next is bound. One entry per execution: null when the server took
    // it, else its refusal. Raises when the savepoints or the connection fail.
    std::vector<std::exception_ptr> RunEachInSavepoint(size_t count, const std::function<PgPreparedCall(size_t)>& bind,
                                                       const std::string& savepoint);

    // Runs `copy`, a COPY ... FROM STDIN of the text format, with the deferred transaction
    // control before it, feeding it `count` lines: `putLine(i, data)` appends the i-th.
    // Raises with the server's refusal, or with the failure of putLine, once the COPY has
    // ended; the server then took none of the lines.
    void CopyIn(const std::string& copy, size_t count, const std::function<void(size_t, std::string&)>& putLine);

    // Runs a statement of the driver's own; raises on failure.
    void Exec(const std::string& sql);
    // Runs the user's text, which may hold several statements, and gives the last
    // statement's rows; raises with the first failure. The rows of a text of one
    // statement are handed on as they arrive.
    std::unique_ptr<Result> Execute(const std::string& sql);
    // Runs one statement with `params` bound to its $1, $2, ... as text (byte strings in
    // binary form), the server choosing their types, and gives all its rows.
    std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params);
    // Rows affected by the last statement Execute ran, once its rows have all arrived.
    int64_t RowsAffected() const { return rowsAffected_; }
    // Raises unless `result` reports success.
    PgResultPtr Check(PGresult* result) const;

    // The columns of a result, with what the catalogue says about table columns.
    std::vector<ColumnInfo> DescribeColumns(const PGresult* result);

    std::string NextStatementName();
    // Frees a prepared statement on the server, now or, inside a failed transaction
    // (which refuses everything), once the transaction has ended.
    void Deallocate(const std::string& name);

private:
    // The live handle, free for a command: rows still arriving are read into memory first.
    PGconn* Live() const;
    PgResultPtr RunScript(const std::string& sql);
    // The results of the text sent last, from `first` on; the last statement's is kept.
    PgResultPtr CollectResults(PGconn* conn, PgResultPtr first);
    std::unique_ptr<Result> WholeResult(PgResultPtr result);
    void ReadCatalogueFor(PGconn* conn, const std::string& sql);
    std::unique_ptr<Result> StreamedResult(PGconn* conn, PgResultPtr firstRow);
    // The tables of a result's columns the catalogue has not read yet.
    std::vector<Oid> UnreadTables(const PGresult* result) const;
    bool Manual() const { return !autoCommit_; }
    // Whether a prepared statement goes as it stands: in auto-commit mode, or, with its
    // `commit`, as the only statement of its transaction.
    bool RunsAlone(PGconn* conn, bool commit) const;
    void Defer(std::string sql) { deferred_.push_back(std::move(sql)); }
    void SendDeferred();
    PgResultPtr RunPipelined(const PgPreparedCall& call, bool commit);
    // Sends the executions from `first` up to `end` in one round trip, each in a
    // savepoint. Gives `end` when all were taken; otherwise the index of the first one
    // refused, by the server or before sending, with `refusal` set.
    size_t RunSavepointRound(size_t first, size_t end, const std::function<PgPreparedCall(size_t)>& bind,
                             const std::string& savepoint, std::exception_ptr& refusal);
    // Sends the deferred transaction control and `copy`; AwaitCopyIn raises unless the
    // server then waits for the COPY's lines.
    void SendCopyStart(PGconn* conn, const std::string& copy);
    void AwaitCopyIn(PGconn* conn);
    void EndedTransaction(const PGresult* commit);
    void FlushDeallocations();
    void NoteCommand(const PGresult* result);

    const PgApi& api_;
    PgConnPtr conn_;
    PgCatalog catalog_;
    bool autoCommit_;
    long statementCounter_ = 0;
    std::vector<std::string> pendingDeallocations_;
    // BEGIN, SAVEPOINT and RELEASE of manual-commit mode wait here for the next
    // statement, which takes them along in its round trip: a copy that sets a savepoint
    // around every row would otherwise wait for the server three times per row.
    std::vector<std::string> deferred_;
    // The savepoint last set, while it is not released: there for a deferred rollback.
    std::string liveSavepoint_;
    // The rows of the statement the connection is still sending, while a result reads them.
    mutable std::weak_ptr<PgRowStream> stream_;
    int64_t rowsAffected_ = 0;
    std::string copyLines_;  // CopyIn's lines on their way to libpq
};

}  // namespace drivers::postgresql
