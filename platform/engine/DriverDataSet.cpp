#include "engine/DriverDataSet.h"

#include <new>

#include "data/Errors.h"
#include "engine/InsertSql.h"
#include "engine/SelectTarget.h"

void TDriverDataSet::ReleaseNative(bool closeDataSet) {
    insertStatement_.reset();
    insertFields_.clear();
    if (closeDataSet || unreadRows_) Close();
}

void TDriverDataSet::DoOpen() {
    std::string sql = SqlText();
    std::unique_ptr<drivers::Result> result =
        paramValues_.empty() ? NativeConnection().Execute(sql) : NativeConnection().Execute(sql, paramValues_);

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

    if (IsUniDirectional()) {
        unreadRows_ = std::move(result);
    } else {
        std::vector<TVariant> row;
        while (result->Next(row)) AppendRecord(row);
    }
    targetTable_ = engine::SingleTableOfSelect(sql, NativeConnection().Dialect());
}

bool TDriverDataSet::DoFetchRow(std::vector<TVariant>& row) { return unreadRows_ && unreadRows_->Next(row); }

void TDriverDataSet::DoClose() {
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
    if (cachedUpdates_ || batchesInserts_) {
        // The record is stored once Post returns, so the waiting row needs values of its own.
        RowInsert row;
        if (!spareInserts_.empty()) {
            row = std::move(spareInserts_.back());
            spareInserts_.pop_back();
        }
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

void TDriverDataSet::PostAndCommit() {
    struct Reset {
        bool& flag;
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
    if (cachedInserts_.size() == 1) return SendFirstCached(true);
    ApplyCachedInserts();
    CommitNative();
}

void TDriverDataSet::SendFirstCached(bool commit) {
    RowInsert& row = cachedInserts_.front();
    Send(row.fields, row.values, commit);
    KeepSpare(std::move(row));
    cachedInserts_.pop_front();
}

void TDriverDataSet::KeepSpare(RowInsert&& row) noexcept {
    try {
        spareInserts_.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
        // the row's buffers go instead
    }
}

void TDriverDataSet::CommitNative() {
    drivers::Connection& connection = NativeConnection();
    if (!connection.AutoCommit()) connection.Commit();
}

std::vector<std::exception_ptr> TDriverDataSet::SendInsertsEachInSavepoint(const std::string& savepoint) {
    if (cachedInserts_.empty()) return {};
    struct Drop {
        TDriverDataSet& dataSet;
        ~Drop() {
            for (RowInsert& row : dataSet.cachedInserts_) dataSet.KeepSpare(std::move(row));
            dataSet.cachedInserts_.clear();
        }
    } drop{*this};
    std::vector<std::exception_ptr> outcomes;
    outcomes.reserve(cachedInserts_.size());
    std::vector<const std::vector<TVariant>*> rows;
    for (size_t first = 0; first < cachedInserts_.size();) {
        // one statement for each run of rows that give the same fields
        const std::vector<int>& fields = cachedInserts_[first].fields;
        rows.clear();
        size_t next = first;
        for (; next < cachedInserts_.size() && cachedInserts_[next].fields == fields; ++next)
            rows.push_back(&cachedInserts_[next].values);
        std::exception_ptr unprepared;
        if (drivers::PreparedStatement* statement = InsertStatementInSavepoint(fields, savepoint, unprepared)) {
            drivers::InsertTarget target{targetTable_, {}};
            for (int field : fields) target.columns.push_back(Fields(field).FieldName());
            std::vector<std::exception_ptr> sent =
                NativeConnection().InsertEachInSavepoint(target, *statement, rows, savepoint);
            outcomes.insert(outcomes.end(), sent.begin(), sent.end());
        } else {
            outcomes.insert(outcomes.end(), rows.size(), unprepared);
        }
        first = next;
    }
    return outcomes;
}

// A statement the server will not prepare is the refusal of every row that needs it; the
// savepoint keeps the transaction going for the rows after them.
drivers::PreparedStatement* TDriverDataSet::InsertStatementInSavepoint(const std::vector<int>& fields,
                                                                       const std::string& savepoint,
                                                                       std::exception_ptr& refusal) {
    if (insertStatement_ && fields == insertFields_) return insertStatement_.get();
    refusal = NativeConnection().RunInSavepoint(savepoint, [&] { InsertStatementFor(fields); });
    return refusal ? nullptr : insertStatement_.get();
}

drivers::PreparedStatement& TDriverDataSet::InsertStatementFor(const std::vector<int>& fields) {
    if (insertStatement_ && fields == insertFields_) return *insertStatement_;
    insertStatement_.reset();
    insertFields_.clear();
    drivers::Connection& connection = NativeConnection();
    std::vector<std::string> columns;
    columns.reserve(fields.size());
    for (int field : fields) columns.push_back(Fields(field).FieldName());
    insertStatement_ = connection.Prepare(engine::BuildInsertSql(connection, targetTable_, columns));
    insertFields_ = fields;
    return *insertStatement_;
}

void TDriverDataSet::Send(const std::vector<int>& fields, const std::vector<TVariant>& values, bool commit) {
    drivers::PreparedStatement& statement = InsertStatementFor(fields);
    if (commit)
        statement.ExecuteAndCommit(values);
    else
        statement.Execute(values);
}

int64_t TDriverDataSet::ExecuteStatement() {
    drivers::Connection& connection = NativeConnection();
    connection.Execute(SqlText());
    return connection.RowsAffected();
}
