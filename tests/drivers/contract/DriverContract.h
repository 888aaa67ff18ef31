#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/Driver.h"

// One suite over the driver interface that every server driver passes. Each driver's
// test program instantiates it with its kind; what really differs between kinds is
// named here as a hook, never tested around inside the suite.
namespace drivercontract {

// A failure as the server reports it: a piece of its message and its code.
struct ServerError {
    std::string message;
    std::string code;
};

// Parameters that the server or its client refuses, and how it says so.
struct RefusedOpen {
    std::string what;  // in failure messages
    drivers::ConnectParams params;
    std::vector<std::string> says;  // pieces of the message
    std::string code;               // the code it carries, empty where there is none
};

struct Kind {
    std::string name;  // the instantiation's name in test names
    // A connection of the kind's driver, not yet open.
    std::function<std::unique_ptr<drivers::Connection>()> create;
    // A new empty database, which any number of connections may open with these.
    // Empty where the kind cannot run statements (see cannotRunStatements).
    std::function<drivers::ConnectParams()> newDatabase = {};
    // Opens that refuse, with the server's or the client library's own words.
    std::function<std::vector<RefusedOpen>()> refusedOpens = {};

    // Why the kind's tests cannot run statements against a database of their own
    // (a scripted endpoint plays the server); the tests that need one are skipped.
    std::string cannotRunStatements = {};
    // A statement that puts a session into each further mode the suite must pass in
    // (MariaDB's NO_BACKSLASH_ESCAPES, which changes how its text literals read).
    std::vector<std::string> otherSessionModes = {};
    // What a SELECT of constants names as its table, where the server needs one.
    std::string fromNoTable = {};
    // A query of the integers 1 to `count` in column g, in that order.
    std::function<std::string(int count)> integersUpTo = {};
    // A query of the integers 1 to 10000 that fails at 5000, after the rows before it
    // were sent; empty where the server has no such failure.
    std::string failsAtRow5000 = {};
    ServerError failureAtRow5000 = {};

    ServerError syntaxError = {};       // for "SELEC 1"
    ServerError missingTable = {};      // for a query of no_such_table
    ServerError duplicateKey = {};      // for a second row with the same primary key
    ServerError missingSavepoint = {};  // for a rollback to a savepoint released before
    // The server aborts the whole transaction at its first failed statement and refuses
    // to commit it with this code; empty where a failed statement undoes only itself.
    std::string abortedTransactionCode = {};
    // Whether one text may hold several statements, and whether a failing one among
    // them undoes those before it (a text is one transaction on some servers).
    bool runsSeveralStatements = true;
    bool failingTextUndoesItsEarlierStatements = false;
    // Whether RowsAffected counts the rows a query gave, once they are all read.
    bool countsRowsRead = false;
    // Whether a commit ends the results still open in its transaction (the server
    // closes their cursors), rather than the driver keeping their rows.
    bool commitEndsOpenResults = false;
};

using Rows = std::vector<std::vector<TVariant>>;

// Every row a statement's result still holds, read to its end.
inline Rows AllRows(drivers::Result& result) {
    Rows rows;
    std::vector<TVariant> row;
    while (result.Next(row)) rows.push_back(row);
    return rows;
}

// Every row of `sql`, and the one value of a one-row, one-column query.
inline Rows AllRows(drivers::Connection& connection, const std::string& sql) {
    return AllRows(*connection.Execute(sql));
}
TVariant Scalar(drivers::Connection& connection, const std::string& sql);

// What became of rows sent into a table in one transaction: each row's outcome, "taken"
// or the refusal's message and code, and what the table then holds (by `order`).
struct SentRows {
    std::vector<std::string> outcomes;
    Rows contents;
};
// Sends `values` into `target` on `connection`, in manual-commit mode, in calls of 256 rows
// as a copy does: in bulk (InsertEachInSavepoint) or one at a time (ExecuteEachInSavepoint).
SentRows SendRows(drivers::Connection& connection, const drivers::InsertTarget& target,
                  const std::vector<std::vector<TVariant>>& values, bool inBulk, const std::string& order);

// Opens a connection of `kind` with `params`.
std::unique_ptr<drivers::Connection> OpenWith(const Kind& kind, const drivers::ConnectParams& params);

class DriverContract : public ::testing::TestWithParam<Kind> {
protected:
    // Skips the test where the kind cannot run statements, with the kind's reason.
    void SetUp() override {
        if (!GetParam().cannotRunStatements.empty()) GTEST_SKIP() << GetParam().cannotRunStatements;
    }
    // `db`, open on a new empty database of its own in auto-commit mode.
    void OpenOne();

    // `db` and `other` on one new database holding table t (k, the key); `other` sees
    // only what `db` committed.
    void OpenTwoOnTableT();
    void Insert(int k) { db->Execute("INSERT INTO t VALUES (" + std::to_string(k) + ")"); }
    std::unique_ptr<drivers::PreparedStatement> PrepareInsert() {
        return db->Prepare("INSERT INTO t VALUES (" + db->ParameterMarker(0) + ")");
    }
    int64_t Count(drivers::Connection& connection) { return Scalar(connection, "SELECT COUNT(*) FROM t").GetInteger(); }
    int64_t SeenByOther() { return Count(*other); }
    // The keys of t that `other` sees, in order.
    Rows KeysSeenByOther() { return AllRows(*other, "SELECT k FROM t ORDER BY k"); }
    // A SELECT of constants, with the table the kind needs for it.
    std::string SelectConstants(const std::string& values) const { return "SELECT " + values + GetParam().fromNoTable; }

    drivers::ConnectParams params;
    std::unique_ptr<drivers::Connection> db;
    std::unique_ptr<drivers::Connection> other;
};

// The parts of the contract that need no database: opening, loading, refusing.
class ConnectionContract : public ::testing::TestWithParam<Kind> {};

inline std::string KindName(const ::testing::TestParamInfo<Kind>& info) { return info.param.name; }
inline void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

}  // namespace drivercontract
