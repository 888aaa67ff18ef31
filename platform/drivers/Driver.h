#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/FieldType.h"
#include "data/Variant.h"
#include "drivers/StatementScan.h"

// The one small interface every native database client is wrapped behind. Both access
// engines (sqldb/, zeos/) drive connections only through it.
namespace drivers {

// The server kinds a driver speaks to.
enum class ServerKind { PostgreSql, MySql, SQLite, Firebird, MsSql, Oracle };

const char* ServerKindName(ServerKind kind);  // "PostgreSQL", "MySQL/MariaDB", ...

// A failure reported by a client library or server: the server's own message and its
// error code (SQLSTATE, native number, ...) as the server gives it.
class DriverError : public std::runtime_error {
public:
    DriverError(const std::string& message, std::string code = {})
        : std::runtime_error(message), code_(std::move(code)) {}
    const std::string& Code() const { return code_; }

private:
    std::string code_;
};

// The refusal of rows sent together, naming the first of them that the server refused
// (counted from 0): it had taken the ones before.
class RowRefusal : public DriverError {
public:
    RowRefusal(const DriverError& error, size_t row) : DriverError(error), row_(row) {}
    size_t Row() const { return row_; }

private:
    size_t row_;
};

struct ConnectParams {
    std::string host;      // empty: local (a file path for SQLite and embedded Firebird)
    int port = 0;          // 0: the server kind's default
    std::string database;  // database name, file path, Oracle service or connect descriptor
    std::string user;
    std::string password;
    // Extra "name=value" properties of the engine (for example Firebird's
    // "CreateNewDatabase=CREATE DATABASE ..." line); unknown ones are ignored.
    std::vector<std::pair<std::string, std::string>> properties;
    std::string libraryPath;  // empty: the client library's default name
};

// A result column as the server describes it.
struct ColumnInfo {
    std::string name;
    std::string nativeType;  // the server's type name, for messages
    TFieldType fieldType = ftUnknown;
    int size = 0;       // characters for text, bytes for binary, 0 when unbounded
    int precision = 0;  // decimal digits of a numeric column
    int scale = 0;
    bool nullable = true;
    bool autoIncrement = false;  // identity, serial, AUTO_INCREMENT, ...
    bool readOnly = false;       // the server refuses values for it (identity on SQL Server, computed)
    int fractionDigits = 6;      // of a second, that a time or date-time column keeps
};

// The table an INSERT statement fills and its columns, in the statement's order. The
// table is written for the server already; the columns are plain names.
struct InsertTarget {
    std::string table;
    std::vector<std::string> columns;
};

// Rows of one executed statement, read forward once.
class Result {
public:
    virtual ~Result() = default;
    virtual const std::vector<ColumnInfo>& Columns() const = 0;
    // Fills `row` with the next row's values (one per column, typed to the column's
    // field type: TDecimal for exact numerics, TBytes for binary, ...). False at the end.
    virtual bool Next(std::vector<TVariant>& row) = 0;
};

// A statement prepared once and executed many times with bound values.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual int ParamCount() const = 0;
    // Runs with `params` bound in order (NULL, text, bytes, exact decimals, dates ...).
    // Returns the affected row count.
    virtual int64_t Execute(const std::vector<TVariant>& params) = 0;
    // Execute followed by the connection's Commit, sent in as few round trips as the
    // server allows: a statement with nothing before it in its transaction may go as one
    // auto-committed statement. When the statement fails nothing is committed and the
    // transaction is left as a failing Execute leaves it. In auto-commit mode: Execute.
    virtual int64_t ExecuteAndCommit(const std::vector<TVariant>& params) = 0;
    // ExecuteAndCommit in two halves, so that the caller can get on with other work while
    // the server runs and commits the statement: Start sends it, Finish waits for it and
    // gives what ExecuteAndCommit gives, or raises what it raises. In between nothing else
    // may use the connection, and `params` must stay as they are. This default runs
    // ExecuteAndCommit in Start, and Finish gives its outcome.
    virtual void StartExecuteAndCommit(const std::vector<TVariant>& params);
    virtual int64_t FinishExecuteAndCommit();

private:
    int64_t startedRows_ = 0;
    std::exception_ptr startedFailure_;
};

class Connection {
public:
    virtual ~Connection() = default;

    virtual ServerKind Kind() const = 0;
    // How this server reads and writes SQL text: comments, quotes, names.
    virtual const SqlDialect& Dialect() const = 0;
    // `name` between the server's name quotes, the closing quote doubled inside, so that
    // any name reaches the server as exactly that name.
    std::string QuoteIdentifier(const std::string& name) const {
        const SqlDialect& dialect = Dialect();
        return dialect.namesHoldingClose ? textscan::QuotedUnlessClosed(name, dialect.names, *dialect.namesHoldingClose)
                                         : textscan::Quoted(name, dialect.names);
    }
    // Raises DriverError with the server's message (wrong password, refused port, ...)
    // or sys::LibraryLoadError naming the library and server kind when it cannot load.
    virtual void Open(const ConnectParams& params) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // In auto-commit mode every statement commits on its own. Otherwise a transaction
    // begins with the first statement after Open, Commit or Rollback and lasts until
    // Commit or Rollback. New connections start in auto-commit mode.
    virtual void SetAutoCommit(bool on) = 0;
    virtual bool AutoCommit() const = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Whether a rollback takes back every row written in the current transaction: false
    // once rows went into a table that keeps them whatever (one of an engine without
    // transactions). A failed Commit leaves it as it was, for the caller to tell what the
    // transaction's rows became.
    virtual bool RollbackTakesBackRows() const { return true; }
    // Savepoints inside the current transaction (names are plain identifiers).
    virtual void Savepoint(const std::string& name) = 0;
    virtual void RollbackToSavepoint(const std::string& name) = 0;
    virtual void ReleaseSavepoint(const std::string& name) = 0;

    // Runs `work` in the savepoint `savepoint`. When it raises, what it did is undone and
    // its failure is given back; null when it succeeded. A failure of the savepoints
    // themselves raises.
    std::exception_ptr RunInSavepoint(const std::string& savepoint, const std::function<void()>& work);

    // Runs `statement` once for each of `rows`, each run in a savepoint of its own named
    // `savepoint`, so that a row the server refuses is undone alone while the others stay.
    // Gives one entry per row, in order: null where the server took the row, its refusal
    // where it did not. Rows go in as few round trips as the server allows; this default
    // sends them one at a time. Raises, and stops, when the savepoints themselves fail:
    // the transaction cannot go on then. Meant for manual-commit mode.
    virtual std::vector<std::exception_ptr> ExecuteEachInSavepoint(
        PreparedStatement& statement, const std::vector<const std::vector<TVariant>*>& rows,
        const std::string& savepoint);

    // What ExecuteEachInSavepoint gives for `statement`, an INSERT into `target`, sent in
    // bulk where the server has a way for it: the rows go in groups, each in one savepoint;
    // a group the server refuses is undone and split where the refusal names its row, else
    // in halves, down to single rows sent as ExecuteEachInSavepoint sends them, so each
    // refused row is found alone and every other row goes in. Groups are smaller while
    // refusals are frequent. Meant for manual-commit mode.
    std::vector<std::exception_ptr> InsertEachInSavepoint(const InsertTarget& target, PreparedStatement& statement,
                                                          const std::vector<const std::vector<TVariant>*>& rows,
                                                          const std::string& savepoint);

    // Runs one statement. Statements that return rows give a Result (all of its rows
    // may be read); others give a Result without columns.
    virtual std::unique_ptr<Result> Execute(const std::string& sql) = 0;
    // Runs one statement whose parameters are written with ParameterMarker(i), with
    // `params` bound to them in order, and gives its rows as Execute does: the way values
    // go into a query without becoming part of its text. A driver whose client cannot
    // bind values to a statement that returns rows writes them into the text itself,
    // escaped as its server reads them in the session's current mode.
    virtual std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<TVariant>& params) = 0;
    // Rows affected by the last Execute of a statement without rows.
    virtual int64_t RowsAffected() const = 0;

    // Prepares a statement whose parameters are written with ParameterMarker(i).
    virtual std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) = 0;
    // The parameter placeholder text of the i-th parameter (from 0): "$1", "?", ":1"...
    virtual std::string ParameterMarker(int index) const = 0;

protected:
    using Rows = std::span<const std::vector<TVariant>* const>;
    // Whether InsertTogether is worth more than a savepoint per row on this server.
    virtual bool InsertsInBulk() const { return false; }
    // Whether rolling back to a savepoint takes back the rows written into `target`. A group
    // the server refuses part-way may have left the rows before the refused one written;
    // they may be sent again only where the savepoint undid them, so into any other table
    // rows go one at a time.
    virtual bool SavepointsUndoRowsOf(const InsertTarget&) { return true; }
    // The most rows InsertTogether is given at once while the server refuses none: as many
    // as pay for its round trips many times over, and few enough that a refusal late in a
    // group is cheap to send again.
    virtual size_t MostRowsTogether() const { return 256; }
    // What sending a group costs beside its rows, counted in rows sent: with it the groups
    // are sized to the refusals (see RefusalPace).
    virtual double GroupCostInRows() const { return 40; }
    // Sends all of `rows` into `target` in the server's bulk way; raises when it refuses
    // any of them, and the caller's savepoint then undoes the rest. A RowRefusal names the
    // row the server refused, or the one it most likely refused: only a guide to where to
    // split, as every row's outcome is still that of sending it. This default runs the one
    // prepared statement for each row.
    virtual void InsertTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows);

private:
    // How often the server has refused rows lately, which sizes the groups sent together:
    // while refusals are frequent each one costs less in a smaller group, when they stop
    // the groups grow back to full size.
    class RefusalPace {
    public:
        void Sent(size_t rows);
        void Refused() { refusals_ += 1; }
        size_t GroupSize(size_t most, double groupCost) const;

    private:
        double rows_ = 0;
        double refusals_ = 0;
    };

    // Sends `rows` in groups, sized by the pace unless `paced` is false (rows expected to
    // go in together).
    void InsertInGroups(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                        const std::string& savepoint, std::exception_ptr* outcomes, bool paced = true);
    // These give how many of `rows`, from the first, have their outcomes now: all of them,
    // or up to a refused row, after which the rest go on in new groups.
    size_t InsertGroup(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                       const std::string& savepoint, std::exception_ptr* outcomes);
    size_t SettleRefused(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                         const std::exception_ptr& refusal, const std::string& savepoint, std::exception_ptr* outcomes);
    // InsertTogether in a savepoint: null when the server took the rows, else its refusal.
    std::exception_ptr SendTogether(const InsertTarget& target, PreparedStatement& statement, Rows rows,
                                    const std::string& savepoint);
    size_t InsertAlone(PreparedStatement& statement, const std::vector<TVariant>& row, const std::string& savepoint,
                       std::exception_ptr& outcome);

    RefusalPace pace_;
};

}  // namespace drivers
