#pragma once
#include <memory>
#include <string>

#include "MyHandles.h"
#include "MyRowStream.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

// One open connection, shared by the connection object and the statements prepared on
// it. Closing it makes those statements fail cleanly instead of touching a freed handle.
//
// The server session always stays in autocommit mode; the driver's manual-commit mode
// is an explicit transaction started before the first statement that needs one. So a
// statement with nothing before it in its transaction can be committed by the server
// with its own reply, and Commit or Rollback with no transaction open cost nothing.
// Whether one is open is read from the status flags of the server's last reply, so a
// statement that commits implicitly (DDL) is noticed and the next one starts anew.
class MySession {
public:
    // Connects; raises DriverError with the server's message when it refuses.
    MySession(const MyApi& api, const ConnectParams& params, bool autoCommit);
    ~MySession();
    MySession(const MySession&) = delete;
    MySession& operator=(const MySession&) = delete;

    const MyApi& Api() const { return api_; }
    bool IsOpen() const { return conn_ != nullptr; }
    // The server rolls back what is left uncommitted when the connection goes.
    void Close();
    // The live handle, free for a command: rows still arriving are read into memory
    // first. Raises DriverError when the session was closed.
    MYSQL* Handle() const;
    // `value` as a literal of the session's SQL: text escaped by the client library for
    // the session's character set and sql_mode, bytes in hexadecimal, NULL as NULL.
    std::string Literal(const TVariant& value) const;

    bool AutoCommit() const { return !manualCommit_; }
    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();
    void Savepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);
    void ReleaseSavepoint(const std::string& name);

    // Sends the caller's SQL text, with what must run before it, in one round trip;
    // the caller reads the results and reports a failure through Failure().
    void SendQuery(const std::string& sql);
    // Sends what must run before one of the caller's prepared statements. One that
    // `standsForSavepoint` is the only statement of the savepoint just set, atomic (a
    // refusal undoes it whole) and released as soon as it is taken: that savepoint is then
    // never sent.
    void PrepareForStatement(bool standsForSavepoint = false);
    // In manual-commit mode: true when a statement run now would be alone in its
    // transaction and committed by the server on its own.
    bool NextStatementCommitsAlone();

    // The error of a failed round trip. An error reply carries no status, and the
    // server may have ended the transaction with it (a deadlock, the implicit commit of
    // a failing DDL statement), so the state is asked for again before it is relied on.
    DriverError Failure();
    DriverError Failure(MYSQL_STMT* stmt);
    // A round trip whose replies all arrived: the status flags are current again.
    void Succeeded() {
        statusKnown_ = true;
        unchangedSince_.clear();
        standingInFlight_ = false;
    }

    // Whether `refusal` of a statement is one of a row's own values (a duplicate key, a
    // NULL, ...): the server undid that statement alone, and the transaction goes on.
    bool RefusedForItsValues(const DriverError& refusal);
    // After any other failure of a statement sent without a savepoint: whether what ran
    // before it in its transaction still stands. The server is asked, which raises when
    // the connection is gone.
    bool TransactionOutlivedFailure();

    // The row, counted from 1, that the server's diagnostics name for the failure of the
    // statement just run, which must be the last one sent; 0 when they name none or the
    // server keeps no such number (before MariaDB 10.7, MySQL).
    uint64_t RowOfLastFailure();

    // The rows of the statement just sent, handed on as they arrive.
    std::shared_ptr<MyRowStream> Stream(MyResultPtr rows);
    // Rows affected by the last statement the connection ran, once its rows have all arrived.
    int64_t RowsAffected() const { return rowsAffected_; }
    void SetRowsAffected(int64_t rows) { rowsAffected_ = rows; }

private:
    // The status flags of the server's last reply; CurrentStatus asks again when a
    // failure left them stale.
    unsigned int ServerStatus() const;
    unsigned int CurrentStatus();
    bool InTransaction();
    void KeepServerAutoCommit();
    // COMMIT or ROLLBACK, sent only when a transaction may be open.
    void EndTransaction(const char* sql);
    std::string TakePreamble(bool beginsTransaction);
    // Runs statements of the driver's own that return no rows, reading every reply.
    void Run(const std::string& sql);

    const MyApi& api_;
    MyConnPtr conn_;
    bool manualCommit_;
    bool statusKnown_ = true;
    // RELEASE SAVEPOINT statements waiting to go with the next statement; kept only while
    // a transaction is known to be open
    std::string deferredReleases_;
    // The savepoint last rolled back to, while nothing has run since: it marks the present
    // state still. Once released too, its release waits in keptSavepoint_, and setting it
    // again before anything runs costs nothing: a refused group of rows and the next one
    // share their savepoint.
    std::string rolledBackTo_;
    std::string keptSavepoint_;
    // The savepoint that still marks the present state: since it was set or rolled back
    // to, nothing has run but prepared statements the server refused for a row's own
    // values, each of which it undid whole, so rolling back to it has nothing to undo and
    // costs no round trip. A refused group of rows, or a refused row, is undone by its
    // own refusal.
    std::string unchangedSince_;
    // A savepoint set inside a transaction, not yet sent: nothing has changed since, and it
    // goes with the next statement unless that one stands for it. Once such a statement
    // runs it is passed, and can only be released.
    std::string pendingSavepoint_;
    std::string passedSavepoint_;
    bool standingInFlight_ = false;  // the statement standing for passedSavepoint_ is running
    bool numbersFailedRows_ = true;  // until the server refuses to say
    // The rows the server is still sending, while a result reads them.
    mutable std::weak_ptr<MyRowStream> stream_;
    int64_t rowsAffected_ = 0;
};

}  // namespace drivers::mysql
