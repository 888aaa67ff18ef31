#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/FieldType.h"
#include "data/Variant.h"
#include "drivers/Driver.h"
#include "drivers/registry/DriverRegistry.h"

// A stand-in for a server that cannot run where the tests run (SQL Server, Oracle).
// While a ScriptedServer lives, every connection the driver registry makes for its
// kind, through either access engine, answers from its script: each statement text is
// looked up exactly, and the recorded columns and rows come back as the real client
// would hand them over; values bound to a statement are recorded beside it, and may
// pick its answer. Every statement sent is recorded, also those that fail; a statement
// without an answer fails naming itself. Statements are spoken of as the
// caller wrote them: without the CR LF that the engines' SQL text ends each line with.
namespace scripted {

// A result column as the server names and types it.
struct Column {
    std::string name;
    TFieldType type = ftString;
};

struct Reply {
    std::vector<Column> columns;
    std::vector<std::vector<TVariant>> rows;
    std::string failure;         // not empty: the statement fails with this server message,
    int rowsBeforeFailure = -1;  // at once (-1) or after this many rows have arrived
};

// Rows of texts and NULLs in string columns.
Reply Rows(const std::vector<std::string>& columnNames, std::vector<std::vector<TVariant>> rows);
// Rows in columns of the given types.
Reply TypedRows(std::vector<Column> columns, std::vector<std::vector<TVariant>> rows);
// The statement is refused with `message`.
Reply Failure(const std::string& message);
// `rows` arrive, then reading the next one fails with `message`.
Reply FailureAfter(Reply rows, const std::string& message);

class ScriptedServer {
public:
    explicit ScriptedServer(drivers::ServerKind kind);
    // Gives the kind back the connections it had before: those of an enclosing
    // ScriptedServer, or the native client.
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // `sql` is answered with `reply` from now on.
    void Answer(const std::string& sql, Reply reply);
    // `sql` with exactly these values bound is answered with `reply`, before any answer
    // for `sql` alone.
    void Answer(const std::string& sql, const std::vector<std::string>& values, Reply reply);
    // Every later login fails with `message`, as a refused login or database does.
    void RefuseLogins(const std::string& message);

    // The statements sent since the last call, in order; the record starts again empty.
    std::vector<std::string> TakeStatements();
    // The values bound to each statement sent since the last call (none for a statement
    // sent without), as their texts; the record starts again empty.
    std::vector<std::vector<std::string>> TakeBoundValues();
    // What every login attempt asked for, refused ones included.
    const std::vector<drivers::ConnectParams>& Logins() const;
    // Connections logged in and not yet closed.
    int OpenConnections() const;

    struct State;

private:
    drivers::ServerKind kind_;
    std::shared_ptr<State> state_;
    drivers::ConnectionFactory enclosing_;
};

}  // namespace scripted
