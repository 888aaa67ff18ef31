#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "data/DataSet.h"
#include "drivers/Driver.h"
#include "engine/TaskInFlight.h"

// A dataset whose rows come from one statement run on a native connection. Opening
// runs the statement and fetches every row; forward-only, it fetches each row as the
// reader moves to it (SetUniDirectional), so the rows pass through one at a time. When the statement is a SELECT of one
// table, new rows can be inserted: each posted row becomes one INSERT of the fields
// that were given a value (so the table's defaults and identities fill the rest), sent
// through a prepared statement that is reused for every following row with the same
// fields. Values only ever travel as parameters, never inside the SQL text.
class TDriverDataSet : public TDataSet {
public:
    TDriverDataSet() = default;

    // The table new rows go to, as the SELECT names it; empty when rows cannot be inserted.
    const std::string& TargetTable() const { return targetTable_; }

    // While closed. The rows stay on the native connection until they are read, so a
    // forward-only dataset is closed with it (ReleaseNative), never left at a false end.
    using TDataSet::SetUniDirectional;

    // A dataset that only feeds new rows to its table (a copy's destination) need not
    // keep them: with `keep` off, a posted row stays only until the next row is inserted.
    // Rows waiting for ApplyCachedInserts hold a copy of their own. With batching on as
    // well, a row that gives every field a value is not copied: its values move to the
    // waiting row, and the row stays nowhere once posted, so its values are read before.
    void SetKeepsPostedRows(bool keep) { SetKeepsPostedInserts(keep); }

    // With batching on, a posted row waits for SendInsertsEachInSavepoint, also without
    // cached updates: a copy in one transaction learns its rows' outcomes a batch at a time.
    void SetBatchesInserts(bool on) { batchesInserts_ = on; }
    // Sends the waiting rows in the order they were posted, each in the savepoint
    // `savepoint` of its own, as few round trips as the server allows. One entry per row:
    // null where the server took it, else its refusal. The rows leave the cache however it
    // ends; when the savepoints themselves fail it raises, and what became of those rows
    // is left to the transaction's end.
    std::vector<std::exception_ptr> SendInsertsEachInSavepoint(const std::string& savepoint);
    // SendInsertsEachInSavepoint in two halves, so that the next rows can be posted while
    // the server takes these: Start hands the waiting rows to a thread of the dataset's
    // own and returns; Collect waits for them and gives their outcomes, or raises, as
    // SendInsertsEachInSavepoint does (nothing started: no outcomes). In between the
    // native connection is that thread's: nothing else may use it, and the dataset's own
    // statements, its closing and its release wait for the rows first. Start raises, the
    // rows dropped, when the connection cannot be had.
    void StartSendingInsertsEachInSavepoint(const std::string& savepoint);
    std::vector<std::exception_ptr> CollectSentInserts();
    // The rows posted and not yet sent are dropped.
    void DropWaitingInserts();
    // ApplyCachedInsertsAndCommit for rows posted with batching on, in steps, so that the
    // next row can be read and posted while the server takes and commits these:
    // TakeInsertsToCommit makes the waiting rows the ones to send (the buffers of the rows
    // taken before go back for new rows); StartSendingTakenInserts sends them in order and
    // the commit, with the last row where the server allows it, without waiting for the
    // server's last answer where the driver can; FinishSendingTakenInserts waits for it,
    // and raises what sending them raised. In between nothing but inserting, filling and
    // posting the next rows may use the dataset.
    void TakeInsertsToCommit();
    void StartSendingTakenInserts();
    void FinishSendingTakenInserts();

    // Values bound, in order, to the parameters of the statement that opening runs, whose
    // text writes them with the native connection's ParameterMarker; none: the text runs
    // as it stands. They stay for every later opening until replaced.
    void SetParamValues(std::vector<TVariant> values) { paramValues_ = std::move(values); }
    // How the native connection's driver writes the marker of parameter `index` (from 0).
    std::string ParameterMarker(int index) { return IdleConnection().ParameterMarker(index); }

    // The native connection is about to close: drops everything prepared on it, and with
    // `closeDataSet` closes the dataset as well (its unsent rows are dropped), as it does
    // a forward-only dataset in any case.
    void ReleaseNative(bool closeDataSet);

protected:
    virtual drivers::Connection& NativeConnection() = 0;
    virtual std::string SqlText() const = 0;

    // With cached updates a posted row waits for ApplyCachedInserts; without, Post sends it
    // and fails when the server refuses it.
    void SetCachedUpdates(bool cached) { cachedUpdates_ = cached; }
    // Sends the waiting rows in the order they were posted. A row leaves the cache once the
    // server took it, so after a failure the failed row and those after it still wait.
    void ApplyCachedInserts();
    // ApplyCachedInserts followed by the connection's commit. A single waiting row goes
    // with its commit, in one round trip where the server allows it; on failure nothing
    // is committed.
    void ApplyCachedInsertsAndCommit();
    // Post for a dataset without cached updates whose row is committed at once: the
    // row's INSERT and the commit go together in the same way.
    void PostAndCommit();
    // Runs the statement as one that returns no rows; the count of rows it affected.
    int64_t ExecuteStatement();

    void DoOpen() override;
    void DoClose() override;
    void DoPostInsert(const std::vector<TVariant>& record) override;
    bool DoTakePostedInsert(std::vector<TVariant>& record) override;
    void DoPostEdit(int recordIndex, const std::vector<TVariant>& record) override;
    void DoDelete(int recordIndex) override;
    bool DoFetchRow(std::vector<TVariant>& row) override;

private:
    struct RowInsert {
        std::vector<int> fields;  // indexes of the fields given a value
        std::vector<TVariant> values;
    };
    // Rows in flight that give the same fields, sent with one statement.
    struct InsertRun {
        size_t rows;
        drivers::InsertTarget target;
        bool prepared = false;  // the statement prepared last is this run's: no columns gathered
    };

    void SplitTakenRuns(const std::string& table, bool reusePrepared);
    // The native connection once no rows are in flight on it.
    drivers::Connection& IdleConnection();

    // The indexes of the fields the pending insert gave a value, into `fields`.
    void CollectAssignedFields(std::vector<int>& fields) const;
    // `row` becomes the assigned fields and copies of their values. Its buffers are
    // reused: a row of the same shape as the one they last held costs no allocation.
    void TakeAssignedValues(const std::vector<TVariant>& record, RowInsert& row) const;
    // Sends the cached row in front and drops it from the cache once the server took it.
    void SendFirstCached(bool commit);
    void KeepSpare(RowInsert&& row) noexcept;
    // A spare row's buffers, or none.
    RowInsert SpareInsert();
    // The INSERT of `fields`, prepared again only when they differ from the last row's.
    drivers::PreparedStatement& InsertStatementFor(const std::vector<int>& fields);
    void PrepareInsert(drivers::Connection& connection, const std::vector<int>& fields,
                       const std::vector<std::string>& columns);
    // The statement of `run`, prepared inside `savepoint` when it must be; null, with the
    // server's refusal, when that fails.
    drivers::PreparedStatement* InsertStatementInSavepoint(const std::vector<int>& fields, const InsertRun& run,
                                                           std::exception_ptr& refusal);
    // The waiting rows become the rows in flight, with what sending them needs gathered
    // here, on the thread that posted them.
    void TakeWaitingInserts(const std::string& savepoint);
    void RequireNoneInFlight() const;
    // On the sending thread: the rows in flight to the server, their outcomes kept.
    void SendTakenInserts();
    // The rows in flight, sent or not, give their buffers back.
    void ReleaseTakenInserts() noexcept;
    // `values` holds one value per entry of `fields`, in that order.
    void Send(const std::vector<int>& fields, const std::vector<TVariant>& values, bool commit);
    void CommitNative();

    std::string targetTable_;
    std::unique_ptr<drivers::Result> unreadRows_;  // forward-only, while open
    std::vector<TVariant> paramValues_;
    bool cachedUpdates_ = false;
    bool batchesInserts_ = false;
    bool commitWithPost_ = false;
    std::deque<RowInsert> cachedInserts_;
    // The buffers of the rows sent from the cache, for the rows posted next: values
    // copied over values of the same types take no allocation.
    std::vector<RowInsert> spareInserts_;
    // The assigned fields of a row sent by Post itself, kept for its buffer.
    std::vector<int> postedFields_;
    std::unique_ptr<drivers::PreparedStatement> insertStatement_;
    std::vector<int> insertFields_;  // the fields insertStatement_ was prepared for
    // The rows in flight and what their sending needs and gives; the sending thread's
    // while it runs, as are insertStatement_ and insertFields_.
    std::deque<RowInsert> takenInserts_;
    std::vector<InsertRun> takenRuns_;
    drivers::Connection* takenConnection_ = nullptr;
    bool takenLastStarted_ = false;  // the last taken row's answer is still to come
    std::string takenSavepoint_;
    std::vector<std::exception_ptr> sentOutcomes_;
    // Last: it is destroyed first, waiting for the rows in flight while what they use is there.
    engine::TaskInFlight sending_;
};
