#include "engine/DriverDataSet.h"

#include "data/Errors.h"
#include "engine/InsertSql.h"
#include "engine/SelectTarget.h"

void TDriverDataSet::ReleaseNative(bool closeDataSet) {
    insertStatement_.reset();
    insertFields_.clear();
    if (closeDataSet) Close();
}

void TDriverDataSet::DoOpen() {
    std::string sql = SqlText();
    std::unique_ptr<drivers::Result> result = NativeConnection().Execute(sql);

    std::vector<TFieldDef> defs;
    defs.reserve(result->Columns().size());
    for (const drivers::ColumnInfo& column : result->Columns()) {
        TFieldDef def;
        def.name = column.name;
        def.dataType = column.fieldType;
        def.size = column.size;
        def.precision = column.precision;
        def.scale = column.scale;
        def.required = !column.nullable;
        def.readOnly = column.readOnly;
        def.autoIncrement = column.autoIncrement;
        defs.push_back(std::move(def));
    }
    SetFieldDefs(defs);

    for (;;) {
        std::vector<TVariant> row;
        row.reserve(defs.size());
        if (!result->Next(row)) break;
        AppendRecord(std::move(row));
    }
    targetTable_ = engine::SingleTableOfSelect(sql);
}

void TDriverDataSet::DoClose() {
    cachedInserts_.clear();
    insertStatement_.reset();
    insertFields_.clear();
    targetTable_.clear();
}

TDriverDataSet::RowInsert TDriverDataSet::TakeAssignedValues(const std::vector<TVariant>& record) const {
    RowInsert row;
    row.fields.reserve(record.size());
    row.values.reserve(record.size());
    for (int i = 0; i < static_cast<int>(record.size()); ++i) {
        if (!FieldAssigned(i)) continue;
        row.fields.push_back(i);
        row.values.push_back(record[i]);
    }
    return row;
}

void TDriverDataSet::DoPostInsert(const std::vector<TVariant>& record) {
    if (targetTable_.empty())
        throw EDatabaseError("Cannot insert rows: the statement does not read a single table");
    RowInsert row = TakeAssignedValues(record);
    if (cachedUpdates_)
        cachedInserts_.push_back(std::move(row));
    else
        Send(row, commitWithPost_);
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
    while (!cachedInserts_.empty()) {
        Send(cachedInserts_.front(), false);
        cachedInserts_.pop_front();
    }
}

void TDriverDataSet::ApplyCachedInsertsAndCommit() {
    if (cachedInserts_.size() == 1) {
        Send(cachedInserts_.front(), true);
        cachedInserts_.pop_front();
        return;
    }
    ApplyCachedInserts();
    CommitNative();
}

void TDriverDataSet::CommitNative() {
    drivers::Connection& connection = NativeConnection();
    if (!connection.AutoCommit()) connection.Commit();
}

void TDriverDataSet::Send(const RowInsert& row, bool commit) {
    drivers::Connection& connection = NativeConnection();
    if (!insertStatement_ || row.fields != insertFields_) {
        insertStatement_.reset();
        insertFields_.clear();
        std::vector<std::string> columns;
        columns.reserve(row.fields.size());
        for (int field : row.fields) columns.push_back(Fields(field).FieldName());
        insertStatement_ = connection.Prepare(engine::BuildInsertSql(connection, targetTable_, columns));
        insertFields_ = row.fields;
    }
    if (commit)
        insertStatement_->ExecuteAndCommit(row.values);
    else
        insertStatement_->Execute(row.values);
}

int64_t TDriverDataSet::ExecuteStatement() {
    drivers::Connection& connection = NativeConnection();
    connection.Execute(SqlText());
    return connection.RowsAffected();
}
