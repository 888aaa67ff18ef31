/*
 * Runs a dataset's SQL through a driver connection and posts new rows back as INSERTs into the
 * single table the SELECT reads. DoOpen builds field definitions from the result's columns and
 * either keeps the result to fetch row by row or reads every row at once. A posted row either goes
 * out at once, through a prepared INSERT that is reused while the same fields are assigned, or
 * waits in cachedInserts_. Waiting rows are moved to takenInserts_, split into runs that share the
 * same fields, and sent each in a savepoint, either in the caller's thread or in the background
 * through sending_. Sent rows go to spareInserts_ so that later rows reuse their buffers.
 */
#include "engine/DriverDataSet.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "data/Errors.h"
#include "engine/InsertSql.h"
#include "engine/SelectTarget.h"

void TDriverDataSet::ReleaseNative(bool closeDataSet) {
    // Waits for any background send first, because it may still be using insertStatement_.
    sending_.Wait();
    insertStatement_.reset();
    insertFields_.clear();
    // A dataset still holding an unread result is closed as well, so that result is dropped
    // together with the prepared INSERT.
    if (closeDataSet || unreadRows_) Close();
}

drivers::Connection& TDriverDataSet::IdleConnection() {
    sending_.Wait();
    return NativeConnection();
}

void TDriverDataSet::DoOpen() {
    std::string sql = SqlText();
    // IdleConnection waits for any background send, so the query has the connection to itself.
    drivers::Connection& connection = IdleConnection();
    std::unique_ptr<drivers::Result> result =
        paramValues_.empty() ? connection.Execute(sql) : connection.Execute(sql, paramValues_);

    std::vector<TFieldDef> defs;
    defs.reserve(result->Columns().size());
    for (const drivers::ColumnInfo& column : result->Columns()) {
        TFieldDef def;
        def.name = column.name;
        def.dataType = column.fieldType;
        def.size = column.size;
        def.precision = column.precision;
        def.scale = column.scale;
        def.fractionDigits = column.fractionDigits;
        def.required = !column.nullable;
        def.readOnly = column.readOnly;
        def.autoIncrement = column.autoIncrement;
        defs.push_back(std::move(def));
    }
    SetFieldDefs(defs);

    // A unidirectional dataset keeps the result for DoFetchRow; otherwise every row is read now
    // and the result is dropped at the end of DoOpen.
    if (IsUniDirectional()) {
        unreadRows_ = std::move(result);
    } else {
        std::vector<TVariant> row;
        while (result->Next(row)) AppendRecord(row);
    }
    // An empty table name here makes DoPostInsert refuse every insert.
    targetTable_ = engine::SingleTableOfSelect(sql, connection.Dialect());
}

// Without a kept result this returns false, which is what a dataset that read all its rows in
// DoOpen gives.
bool TDriverDataSet::DoFetchRow(std::vector<TVariant>& row) { return unreadRows_ && unreadRows_->Next(row); }

void TDriverDataSet::DoClose() {
    sending_.Wait();
    // The taken rows are returned to the spares first; then the waiting and spare rows are
    // dropped.
    ReleaseTakenInserts();
    unreadRows_.reset();
    cachedInserts_.clear();
    spareInserts_.clear();
    insertStatement_.reset();
    insertFields_.clear();
    targetTable_.clear();
}

void TDriverDataSet::CollectAssignedFields(std::vector<int>& fields) const {
    fields.clear();
    for (int i = 0; i < FieldCount(); ++i)
        if (FieldAssigned(i)) fields.push_back(i);
}

void TDriverDataSet::TakeAssignedValues(const std::vector<TVariant>& record, RowInsert& row) const {
    CollectAssignedFields(row.fields);
    row.values.resize(row.fields.size());
    // Assigning over a value of the same type keeps its buffer.
    for (size_t k = 0; k < row.fields.size(); ++k) row.values[k] = record[static_cast<size_t>(row.fields[k])];
}

void TDriverDataSet::DoPostInsert(const std::vector<TVariant>& record) {
    if (targetTable_.empty()) throw EDatabaseError("Cannot insert rows: the statement does not read a single table");
    // With cachedUpdates_ or batchesInserts_ set, the row waits in the cache for a later apply or
    // savepoint send instead of being sent now.
    if (cachedUpdates_ || batchesInserts_) {
        // The record is stored once Post returns, so the waiting row needs values of its own.
        RowInsert row = SpareInsert();
        TakeAssignedValues(record, row);
        cachedInserts_.push_back(std::move(row));
        return;
    }
    CollectAssignedFields(postedFields_);
    // The record outlives the send: with every field given a value it is the parameter
    // list as it stands; otherwise only the assigned values are gathered.
    if (postedFields_.size() == record.size()) return Send(postedFields_, record, commitWithPost_);
    std::vector<TVariant> values;
    values.reserve(postedFields_.size());
    for (int field : postedFields_) values.push_back(record[static_cast<size_t>(field)]);
    Send(postedFields_, values, commitWithPost_);
}

// The waiting row takes the values and leaves the record the buffers of a row sent
// before, whose values are mostly of the same types: the next row's values are written
// into them without allocating.
bool TDriverDataSet::DoTakePostedInsert(std::vector<TVariant>& record) {
    if (!batchesInserts_ || targetTable_.empty()) return false;
    RowInsert row = SpareInsert();
    CollectAssignedFields(row.fields);
    // Only a record in which every field is assigned is taken whole; otherwise the spare goes back
    // and the record is left with the caller.
    if (row.fields.size() != record.size()) {
        KeepSpare(std::move(row));
        return false;
    }
    // After the resize and swap, the record holds the spare's old values at the same size, and the
    // row holds the posted ones.
    row.values.resize(record.size());
    row.values.swap(record);
    try {
        cachedInserts_.push_back(std::move(row));
    } catch (...) {
        // If the push fails, the swap is undone, so the record still holds the values that were
        // posted.
        row.values.swap(record);
        throw;
    }
    return true;
}

TDriverDataSet::RowInsert TDriverDataSet::SpareInsert() {
    RowInsert row;
    // A spare row brings its fields and values vectors with their capacity; with no spare left,
    // the row starts empty.
    if (!spareInserts_.empty()) {
        row = std::move(spareInserts_.back());
        spareInserts_.pop_back();
    }
    return row;
}

void TDriverDataSet::PostAndCommit() {
    struct Reset {
        bool& flag;
        // Clears the flag however Post ends, so a later plain Post does not commit.
        ~Reset() { flag = false; }
    } reset{commitWithPost_};
    commitWithPost_ = true;
    Post();
}

void TDriverDataSet::DoPostEdit(int, const std::vector<TVariant>&) {
    throw EDatabaseError("Cannot change fetched rows: only new rows can be posted");
}

void TDriverDataSet::DoDelete(int) { throw EDatabaseError("Cannot delete fetched rows: only new rows can be posted"); }

void TDriverDataSet::ApplyCachedInserts() {
    while (!cachedInserts_.empty()) SendFirstCached(false);
}

void TDriverDataSet::ApplyCachedInsertsAndCommit() {
    // A single waiting row is sent and committed in one call; several rows are all sent first and
    // then committed once.
    if (cachedInserts_.size() == 1) return SendFirstCached(true);
    ApplyCachedInserts();
    CommitNative();
}

void TDriverDataSet::SendFirstCached(bool commit) {
    RowInsert& row = cachedInserts_.front();
    Send(row.fields, row.values, commit);
    // If Send raises, the row has not been moved yet and stays first in the cache, so a later
    // apply sends it again.
    KeepSpare(std::move(row));
    cachedInserts_.pop_front();
}

// Being noexcept lets cleanup paths call it; when memory runs short, only the row's buffers are
// lost.
void TDriverDataSet::KeepSpare(RowInsert&& row) noexcept {
    try {
        spareInserts_.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
        // the row's buffers go instead
    }
}

void TDriverDataSet::CommitNative() {
    drivers::Connection& connection = IdleConnection();
    // In auto-commit mode each statement has already committed itself, so there is nothing to
    // commit.
    if (!connection.AutoCommit()) connection.Commit();
}

std::vector<std::exception_ptr> TDriverDataSet::SendInsertsEachInSavepoint(const std::string& savepoint) {
    // Rows still taken by a background send must be collected first, or taking new rows would
    // overwrite them.
    RequireNoneInFlight();
    if (cachedInserts_.empty()) return {};
    struct Release {
        TDriverDataSet& dataSet;
        ~Release() { dataSet.ReleaseTakenInserts(); }
    } release{*this};
    TakeWaitingInserts(savepoint);
    SendTakenInserts();
    return std::move(sentOutcomes_);
}

void TDriverDataSet::StartSendingInsertsEachInSavepoint(const std::string& savepoint) {
    RequireNoneInFlight();
    if (cachedInserts_.empty()) return;
    try {
        TakeWaitingInserts(savepoint);
        // The rows stay taken until CollectSentInserts; if starting the send fails, the catch
        // below releases them and the error passes on.
        sending_.Start([this] { SendTakenInserts(); });
    } catch (...) {
        ReleaseTakenInserts();
        throw;
    }
}

std::vector<std::exception_ptr> TDriverDataSet::CollectSentInserts() {
    struct Release {
        TDriverDataSet& dataSet;
        ~Release() { dataSet.ReleaseTakenInserts(); }
    } release{*this};
    // Whatever Collect does, Release returns the taken rows to the spares.
    sending_.Collect();
    return std::move(sentOutcomes_);
}

// As TakeWaitingInserts, but with the column names gathered only where the statement
// prepared last is not the run's: a row sent on its own costs no list of names.
void TDriverDataSet::TakeInsertsToCommit() {
    sending_.Wait();
    ReleaseTakenInserts();
    takenInserts_.swap(cachedInserts_);
    takenConnection_ = &NativeConnection();
    // The table name stays empty: these runs are prepared through PrepareInsert, which uses
    // targetTable_.
    SplitTakenRuns({}, true);
}

void TDriverDataSet::StartSendingTakenInserts() {
    drivers::Connection& connection = *takenConnection_;
    size_t first = 0;
    for (const InsertRun& run : takenRuns_) {
        // A run that can reuse the statement prepared last skips preparing; any other run prepares
        // a statement for its own fields.
        if (!run.prepared) PrepareInsert(connection, takenInserts_[first].fields, run.target.columns);
        for (size_t k = first; k < first + run.rows; ++k) {
            // Every row but the very last runs synchronously; the last one starts
            // ExecuteAndCommit, so its commit ends the whole batch.
            if (k + 1 < takenInserts_.size()) {
                insertStatement_->Execute(takenInserts_[k].values);
                continue;
            }
            insertStatement_->StartExecuteAndCommit(takenInserts_[k].values);
            takenLastStarted_ = true;
        }
        first += run.rows;
    }
    // With no rows there is no last insert to carry the commit, so an open transaction is
    // committed directly.
    if (takenInserts_.empty() && !connection.AutoCommit()) connection.Commit();
}

void TDriverDataSet::FinishSendingTakenInserts() {
    // exchange clears the flag as it reads it, so a second call finishes nothing.
    if (std::exchange(takenLastStarted_, false)) insertStatement_->FinishExecuteAndCommit();
}

void TDriverDataSet::RequireNoneInFlight() const {
    if (!takenInserts_.empty()) throw std::logic_error("Rows are in flight still: collect them before sending more");
}

void TDriverDataSet::DropWaitingInserts() {
    for (RowInsert& row : cachedInserts_) KeepSpare(std::move(row));
    cachedInserts_.clear();
}

// The rows leave the cache at once, so that whatever the sending gives they are never
// sent again.
void TDriverDataSet::TakeWaitingInserts(const std::string& savepoint) {
    takenInserts_.swap(cachedInserts_);
    sentOutcomes_.clear();
    takenRuns_.clear();
    takenSavepoint_ = savepoint;
    takenConnection_ = &NativeConnection();
    SplitTakenRuns(targetTable_, false);
}

// One statement for each run of rows that give the same fields. A run's columns are named
// unless `reusePrepared` and the statement prepared last is already the first run's.
void TDriverDataSet::SplitTakenRuns(const std::string& table, bool reusePrepared) {
    // Example: rows with fields {0,1}, {0,1} and {0,2} form two runs, of 2 rows and 1 row.
    for (size_t first = 0; first < takenInserts_.size();) {
        const std::vector<int>& fields = takenInserts_[first].fields;
        size_t next = first + 1;
        while (next < takenInserts_.size() && takenInserts_[next].fields == fields) ++next;
        InsertRun run{
            next - first, {table, {}}, reusePrepared && first == 0 && insertStatement_ && fields == insertFields_};
        if (!run.prepared)
            for (int field : fields) run.target.columns.push_back(Fields(field).FieldName());
        takenRuns_.push_back(std::move(run));
        first = next;
    }
}

void TDriverDataSet::SendTakenInserts() {
    drivers::Connection& connection = *takenConnection_;
    sentOutcomes_.reserve(takenInserts_.size());
    std::vector<const std::vector<TVariant>*> rows;
    size_t first = 0;
    for (const InsertRun& run : takenRuns_) {
        rows.clear();
        for (size_t k = first; k < first + run.rows; ++k) rows.push_back(&takenInserts_[k].values);
        std::exception_ptr unprepared;
        if (drivers::PreparedStatement* statement =
                InsertStatementInSavepoint(takenInserts_[first].fields, run, unprepared)) {
            std::vector<std::exception_ptr> sent =
                connection.InsertEachInSavepoint(run.target, *statement, rows, takenSavepoint_);
            sentOutcomes_.insert(sentOutcomes_.end(), sent.begin(), sent.end());
        } else {
            // The same exception_ptr is repeated once per row, so the outcomes stay in line with
            // takenInserts_.
            sentOutcomes_.insert(sentOutcomes_.end(), rows.size(), unprepared);
        }
        first += run.rows;
    }
}

void TDriverDataSet::ReleaseTakenInserts() noexcept {
    for (RowInsert& row : takenInserts_) KeepSpare(std::move(row));
    takenInserts_.clear();
    takenRuns_.clear();
    // An empty takenInserts_ is what RequireNoneInFlight checks, so new sends may start after
    // this.
    takenConnection_ = nullptr;
}

// A statement the server will not prepare is the refusal of every row that needs it; the
// savepoint keeps the transaction going for the rows after them.
drivers::PreparedStatement* TDriverDataSet::InsertStatementInSavepoint(const std::vector<int>& fields,
                                                                       const InsertRun& run,
                                                                       std::exception_ptr& refusal) {
    if (insertStatement_ && fields == insertFields_) return insertStatement_.get();
    drivers::Connection& connection = *takenConnection_;
    refusal =
        connection.RunInSavepoint(takenSavepoint_, [&] { PrepareInsert(connection, fields, run.target.columns); });
    return refusal ? nullptr : insertStatement_.get();
}

drivers::PreparedStatement& TDriverDataSet::InsertStatementFor(const std::vector<int>& fields) {
    if (insertStatement_ && fields == insertFields_) return *insertStatement_;
    std::vector<std::string> columns;
    columns.reserve(fields.size());
    for (int field : fields) columns.push_back(Fields(field).FieldName());
    PrepareInsert(IdleConnection(), fields, columns);
    return *insertStatement_;
}

void TDriverDataSet::PrepareInsert(drivers::Connection& connection, const std::vector<int>& fields,
                                   const std::vector<std::string>& columns) {
    // The old statement and its fields are cleared before preparing, so if Prepare raises, no
    // stale statement is left to be reused for these fields.
    insertStatement_.reset();
    insertFields_.clear();
    insertStatement_ = connection.Prepare(engine::BuildInsertSql(connection, targetTable_, columns));
    insertFields_ = fields;
}

void TDriverDataSet::Send(const std::vector<int>& fields, const std::vector<TVariant>& values, bool commit) {
    sending_.Wait();
    drivers::PreparedStatement& statement = InsertStatementFor(fields);
    // With commit set the row is committed at once; otherwise it joins whatever transaction the
    // connection has open.
    if (commit)
        statement.ExecuteAndCommit(values);
    else
        statement.Execute(values);
}

int64_t TDriverDataSet::ExecuteStatement() {
    drivers::Connection& connection = IdleConnection();
    connection.Execute(SqlText());
    // RowsAffected is read straight after Execute, before anything else runs on the connection.
    return connection.RowsAffected();
}
