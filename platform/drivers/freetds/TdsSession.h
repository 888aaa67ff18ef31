#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "TdsApi.h"
#include "TdsMessages.h"
#include "drivers/Driver.h"

namespace drivers::freetds {

// Everything one batch or procedure call gave back. DB-Library can run nothing else on
// the connection until a result has been read to its end, so rows are read at once.
struct TdsOutcome {
    std::vector<ColumnInfo> columns;  // of the first result that has columns
    std::vector<std::vector<TVariant>> rows;
    int64_t rowsAffected = 0;  // the last count the server reported
};

// One open DB-Library connection with its messages and transaction state; shared by the
// connection and its prepared statements, so a statement outliving Close fails cleanly.
class TdsSession {
public:
    // Logs in; raises DriverError with the library's or server's message on failure.
    TdsSession(const TdsApi& api, const ConnectParams& params);
    ~TdsSession();
    TdsSession(const TdsSession&) = delete;
    TdsSession& operator=(const TdsSession&) = delete;

    void Close();
    bool IsOpen() const;

    // Runs `sql` as one batch, beginning the transaction first when one is due.
    TdsOutcome Execute(const std::string& sql);

    enum class Purpose {
        UserStatement,  // begins the lazy transaction first
        DriverQuery,    // the driver's own statement, outside the transaction rules
    };
    // Runs one call whose DB-Library requests `send` composes and sends (false when
    // DB-Library refused one). Raises DriverError with the messages of a failure.
    template <typename Send>
    TdsOutcome Call(Purpose purpose, Send&& send) {
        if (purpose == Purpose::UserStatement)
            PrepareStatement();
        else
            RequireOpen();
        sink_.Clear();
        ScopedThreadSink route(&sink_);
        const bool sent = send(*api_, process_) && api_->dbsqlok(process_) != FAIL;
        return Finish(sent, purpose);
    }

    // After a failure outside a user statement: notes a transaction the server dropped.
    void NoteFailureInTransaction();

    void SetAutoCommit(bool on);
    bool AutoCommit() const { return autoCommit_; }
    void Commit();
    void Rollback();
    void Savepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);

private:
    void RequireOpen() const;
    // Begins the lazy transaction and refuses work after the server dropped one.
    void PrepareStatement();
    TdsOutcome Batch(Purpose purpose, const std::string& sql);
    TdsOutcome Finish(bool sent, Purpose purpose);
    void ReadResults(TdsOutcome& outcome, bool& failed);
    void ReadRows(TdsOutcome& outcome, bool& failed);

    const TdsApi* api_;
    DBPROCESS* process_ = nullptr;
    TdsMessageSink sink_;
    bool autoCommit_ = true;
    bool inTransaction_ = false;
    bool transactionLost_ = false;
};

}  // namespace drivers::freetds
