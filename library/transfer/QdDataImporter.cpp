#include "QdDataImporter.h"

#include <algorithm>
#include <climits>

#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdImportRowCommits.h"
#include "QdImportTransaction.h"
#include "QdQuery.h"
#include "QdServerKind.h"
#include "QdSourceRows.h"
#include "QdStringUtils.h"
#include "QdTableInfo.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/TextScan.h"

namespace {

const char kFailedCommitPrefix[] = "ERROR APPLY/COMMIT: ";
const char kRefusalSeparator[] = " -- ";

using textscan::Trimmed;

// Large copies call back at most every 100th row.
int ProgressStep(int rowCount) {
    if (rowCount <= 50) return 1;
    if (rowCount <= 100) return 10;
    if (rowCount <= 500) return 20;
    if (rowCount <= 1000) return 50;
    return 100;
}

bool HasOpenDataset(const TQdQuery& query) {
    const TDataSet* dataset = query.GetDataset();
    return dataset && dataset->Active();
}

}  // namespace

TQdDataImporter::TQdDataImporter(TQdDbConnectionInfo* aSourceDbInfo, TQdDbConnectionInfo* aDestinationDbInfo,
                                 const std::string& aSourceSql)
    : destinationDbInfo_(aDestinationDbInfo), sourceDbInfo_(aSourceDbInfo), sourceSql_(Trimmed(aSourceSql)) {
    if (sourceDbInfo_) {
        sourceQuery_ = std::make_unique<TQdQuery>(*sourceDbInfo_);
        sourceQuery_->DisableControls();
    }
    if (destinationDbInfo_) {
        destinationQuery_ = std::make_unique<TQdQuery>(*destinationDbInfo_);
        destinationQuery_->DisableControls();
    }
}

TQdDataImporter::~TQdDataImporter() = default;

void TQdDataImporter::AddMapping(std::unique_ptr<TQdFieldMap> aFieldMap) {
    if (aFieldMap) mappings_.push_back(std::move(aFieldMap));
}

void TQdDataImporter::ClearMappings() {
    bindings_.clear();
    mappings_.clear();
}

void TQdDataImporter::Validate() const {
    if (!sourceDbInfo_) throw EDatabaseError("Source server not set");
    if (!destinationDbInfo_) throw EDatabaseError("Destination server not set");
    if (!sourceTable_) throw EDatabaseError("Source table not set");
    if (!destinationTable_) throw EDatabaseError("Destionation table not set");
    if (mappings_.empty()) throw EDatabaseError("No mappings set");
}

std::string TQdDataImporter::GetInsertSql(const TQdQuery& aQuery) const {
    std::string sql;
    AppendInsertSql(aQuery, sql);
    return sql;
}

// Written for every copied row, so straight into the caller's buffer, without a string
// per value. The names part is the same for every row the destination query holds, so
// for its rows it is written once per opening.
void TQdDataImporter::AppendInsertSql(const TQdQuery& aQuery, std::string& line) const {
    const TDataSet* dataset = aQuery.GetDataset();
    if (&aQuery == destinationQuery_.get() && destinationBound_)
        line += destinationInsertNames_;
    else
        AppendInsertNames(dataset, line);
    const int count = dataset ? dataset->FieldCount() : 0;
    for (int i = 0; i < count; ++i) {
        const TField& field = dataset->Fields(i);
        if (i > 0) line += ',';
        const TVariant& value = field.Value();
        if (value.IsNull()) {
            line += "NULL";
            continue;
        }
        line += '\'';
        if (!field.IsBlob())
            value.AppendString(line);
        else if (value.Type() == TVarType::Bytes)
            AppendBlobText(value.GetBytes().data, line);
        else if (value.Type() == TVarType::Text)
            AppendBlobText(value.GetText(), line);
        else
            AppendBlobText(value.ToString(), line);
        line += '\'';
    }
    line += ')';
}

// "INSERT INTO <table>(<names>) VALUES (", up to the first value.
void TQdDataImporter::AppendInsertNames(const TDataSet* dataset, std::string& line) const {
    const int count = dataset ? dataset->FieldCount() : 0;
    line += "INSERT INTO ";
    if (destinationTable_) line += destinationTable_->Tablename();
    line += '(';
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += ',';
        line += dataset->Fields(i).FieldName();
    }
    line += ") VALUES (";
}

void TQdDataImporter::Execute(bool aApplyUpdatesForEachRow) {
    // Emptied first, so that a run that fails before copying lists no earlier run's rows.
    droppedColumns_.clear();
    errorRows_.Clear();
    importedRows_.Clear();
    Validate();
    CollectDroppedColumns();
    RefuseWebServiceDestination();
    if (!sourceDbInfo_->Connected()) sourceDbInfo_->Open();
    if (!destinationDbInfo_->Connected()) destinationDbInfo_->Open();
    // However the run ends, the source rows it did not read are let go, and the source
    // connection serves other statements again.
    struct CloseSource {
        TQdQuery& query;
        ~CloseSource() { query.Close(); }
    } closeSource{*sourceQuery_};
    OpenSourceRows();
    destinationSelect_ =
        GetLimitedSelect(destinationDbInfo_->DbType(), destinationDbInfo_->Schema(), destinationTable_->Tablename(), 1);
    OpenDestinationRow();
    BindSourceColumns();

    if (aApplyUpdatesForEachRow)
        CopyRowsEachCommitted();
    else
        CopyRowsInOneTransaction();
}

// Rows posted to a web-service description reach no server: its query has nowhere to
// send them, so a copy into it would report rows as imported that do not exist.
void TQdDataImporter::RefuseWebServiceDestination() const {
    if (destinationDbInfo_->ThroughWebService())
        throw EDatabaseError("Rows cannot be copied into a web-service destination: it has no way to receive them");
}

void TQdDataImporter::CollectDroppedColumns() {
    for (const TQdTableInfo* table : {sourceTable_, destinationTable_})
        if (table)
            for (std::string& line : table->DroppedColumnLines()) droppedColumns_.push_back(std::move(line));
}

std::string TQdDataImporter::SourceSelect() const {
    if (!sourceSql_.empty()) return sourceSql_;
    const TQdDatabaseType kind = sourceDbInfo_->DbType();
    const std::string table = QuoteIdentifier(kind, sourceTable_->Tablename());
    // The table of the chosen schema, not a namesake that the connection's search path
    // or default database finds first.
    const std::string& schema = sourceTable_->Schema.empty() ? sourceDbInfo_->Schema() : sourceTable_->Schema;
    if (!ServerKindOf(kind).dialect.namesOtherSchemas || schema.empty()) return "SELECT * FROM " + table;
    return "SELECT * FROM " + QuoteIdentifier(kind, schema) + "." + table;
}

void TQdDataImporter::OpenSourceRows() {
    if (sourceDbInfo_->ThroughWebService()) {
        FetchWebServiceRows();
        return;
    }
    sourceRowCount_ = OpenRowsToCopy(*sourceQuery_, *sourceDbInfo_, SourceSelect(), *destinationDbInfo_);
    if (!HasOpenDataset(*sourceQuery_))
        throw EDatabaseError("The source connection has no access engine to read rows with");
}

// The service answers a table's display SELECT, or runs the custom SQL as a statement;
// either way the rows must really arrive, never a success with nothing read.
void TQdDataImporter::FetchWebServiceRows() {
    if (sourceSql_.empty()) {
        sourceQuery_->SetTableInfo(sourceTable_);
        sourceQuery_->Open(SourceSelect());
    } else {
        sourceQuery_->Open(sourceSql_);
        sourceQuery_->ExecSQL();
    }
    if (!HasOpenDataset(*sourceQuery_))
        throw EDatabaseError("The rows of the web-service source were not fetched, so they cannot be copied");
    // A statement that is no SELECT is answered with a message object: copying it would
    // fill the destination with the mappings' constants.
    sourceRowCount_ = sourceQuery_->RecordCount();
    for (const auto& map : mappings_)
        if (sourceQuery_->FindField(map->SourceField)) return;
    throw EDatabaseError("The web-service source answered without any of the mapped source columns");
}

// Opening closes the query first, dropping a failed row that it still holds.
void TQdDataImporter::OpenDestinationRow() {
    destinationQuery_->Open(destinationSelect_);
    destinationBound_ = false;
    // The rows posted are on the server; keeping them would make a large copy hold the
    // whole table in memory. A row's text for the report is written before it is posted.
    destinationQuery_->SetKeepsPostedRows(false);
    if (!HasOpenDataset(*destinationQuery_))
        throw EDatabaseError("The destination connection has no access engine to write rows with");
}

void TQdDataImporter::BindSourceColumns() {
    bindings_.clear();
    bindings_.reserve(mappings_.size());
    for (const std::unique_ptr<TQdFieldMap>& map : mappings_) {
        const TField* source = sourceQuery_->FindField(map->SourceField);
        const TQdImportConstant constant = source ? TQdImportConstant::Literal : ImportConstantOf(map->SourceField);
        bindings_.push_back({map.get(), source, constant, nullptr});
    }
    destinationBound_ = false;
}

// Fields stay valid while the destination query stays open; it is reopened only after
// a failed row.
void TQdDataImporter::BindDestinationColumns() {
    for (ColumnBinding& binding : bindings_)
        binding.destination = &destinationQuery_->FieldByName(binding.map->DestinationField);
    destinationInsertNames_.clear();
    AppendInsertNames(destinationQuery_->GetDataset(), destinationInsertNames_);
    destinationBound_ = true;
}

int32_t TQdDataImporter::RowTotal() const {
    return static_cast<int32_t>(std::min<int64_t>(sourceRowCount_, INT32_MAX));
}

// The source is walked forward once; a row that arrived after it was counted still
// comes, and raises the total it is reported against.
void TQdDataImporter::CopyRows(const std::function<void(const std::string& refusal)>& postRow) {
    const int32_t total = RowTotal();
    const int step = ProgressStep(total);
    for (int32_t row = 1; !sourceQuery_->Eof(); ++row) {
        destinationQuery_->Insert();
        const std::string refusal = FillDestinationRow();
        if (onProgress_ && row % step == 0) onProgress_(row, std::max(total, row));
        postRow(refusal);
        NextRowToCopy(*sourceQuery_);
    }
}

// A value that its destination column cannot hold fails its row alone, never the run:
// the other columns are still filled, so that the row's line shows them.
std::string TQdDataImporter::FillDestinationRow() {
    if (!destinationBound_) BindDestinationColumns();
    std::string refusal;
    for (const ColumnBinding& binding : bindings_) {
        try {
            FillColumn(binding);
        } catch (const EConvertError& error) {
            if (refusal.empty()) refusal = error.what();
        }
    }
    return refusal;
}

std::string TQdDataImporter::FailedRowLine(const std::string& refusal) const {
    std::string line = GetInsertSql(*destinationQuery_);
    if (!refusal.empty()) line += kRefusalSeparator + refusal;
    return line;
}

bool TQdDataImporter::Posted() {
    try {
        destinationQuery_->Post();
        return true;
    } catch (...) {
        return false;
    }
}

// The row's line goes to the end of `text` first: posting may hand the row's values on
// to be sent, out of the destination query. A row that is not posted takes it back.
bool TQdDataImporter::PostedWithLine(std::string& text) {
    const size_t before = text.size();
    AppendInsertSql(*destinationQuery_, text);
    if (Posted()) return true;
    text.resize(before);
    return false;
}

void TQdDataImporter::FillColumn(const ColumnBinding& binding) {
    TField& destination = *binding.destination;
    if (destination.ReadOnly()) return;
    if (!binding.source) {
        switch (binding.constant) {
            case TQdImportConstant::CurrentDateTime: destination.SetAsString(CurrentDateTimeText()); break;
            case TQdImportConstant::NewGuid: destination.SetAsString(NewGuidText()); break;
            case TQdImportConstant::Literal: destination.SetAsString(binding.map->SourceField); break;
        }
        return;
    }
    // A NULL is written as NULL, also into a column that requires a value: the server
    // then refuses the row with its own reason rather than receive made-up data. Bytes
    // are copied unchanged (into a blob, any other value as its text), so a NULL never
    // turns into an empty blob.
    destination.SetValue(binding.source->Value());
}

// Each row is sent and committed while the next is read, filled and posted, so that the
// server's round trip is all the time a row costs; the row read meanwhile is sent only
// once the row before it is listed, so each row is committed on its own and both lists
// keep the rows' order.
void TQdDataImporter::CopyRowsEachCommitted() {
    // Source rows read on the destination's own connection would meet the row sent there.
    TQdImportRowCommits commits(*destinationDbInfo_, *destinationQuery_,
                                !ReadsOnConnectionOf(*sourceDbInfo_, *destinationDbInfo_));
    const auto readNextRow = [this] {
        NextRowToCopy(*sourceQuery_);
        nextRowRead_ = PostRowToCommit();
    };
    const int32_t total = RowTotal();
    const int step = ProgressStep(total);
    bool rowRead = PostRowToCommit();
    for (int32_t row = 1; rowRead; ++row) {
        if (onProgress_ && row % step == 0) onProgress_(row, std::max(total, row));
        if (!rowPosted_) {
            // Refused before it reached the server.
            errorRows_.Add(FailedRowLine(rowRefusal_));
            OpenDestinationRow();
            readNextRow();
            rowRead = nextRowRead_;
            continue;
        }
        std::swap(waitingRowLine_, sentRowLine_);
        std::exception_ptr readFailure;
        if (!commits.CommitRowWhileReading(readNextRow, readFailure)) {
            importedRows_.Add(sentRowLine_);
        } else {
            // Listed before the query is reopened: a connection that is gone fails that, and
            // ends the run.
            errorRows_.Add(sentRowLine_);
            destinationDbInfo_->Rollback();
            OpenDestinationRow();
            // Reopening dropped the row read meanwhile; the source is still at it.
            if (nextRowRead_ && !readFailure) nextRowRead_ = PostRowToCommit();
        }
        if (readFailure) std::rethrow_exception(readFailure);
        rowRead = nextRowRead_;
    }
}

// The source's current row filled into a new destination row and, unless a value was
// refused, posted to wait for its sending, its line written; false at the source's end.
bool TQdDataImporter::PostRowToCommit() {
    if (sourceQuery_->Eof()) return false;
    destinationQuery_->Insert();
    rowRefusal_ = FillDestinationRow();
    waitingRowLine_.clear();
    rowPosted_ = rowRefusal_.empty() && PostedWithLine(waitingRowLine_);
    return true;
}

void TQdDataImporter::CopyRowsInOneTransaction() {
    // Source rows read on the destination's own connection would meet the batch in flight there.
    TQdImportTransaction transaction(*destinationDbInfo_, *destinationQuery_,
                                     !ReadsOnConnectionOf(*sourceDbInfo_, *destinationDbInfo_));
    batchRows_ = kFirstBatchRows;
    // The batches' lines take turns in the same three buffers: given their room at once,
    // they are not grown step by step, each step writing fresh memory anew.
    batchBytes_ =
        ServerKindOf(destinationDbInfo_->DbType()).connection.databaseIsLocalFile ? kLocalBatchBytes : kBatchBytes;
    for (BatchLines* lines : {&waitingLines_, &sendingLines_, &sentLines_}) lines->text.reserve(batchBytes_ * 9 / 8);
    try {
        CopyRows([&](const std::string& refusal) { PostRowInBatch(transaction, refusal); });
        SendBatchNow(transaction);
    } catch (...) {
        // The rows posted before the failure are sent first; rows listed as imported are in
        // the destination however the run ends. What a failed send left unsure is a row
        // that failed.
        std::exception_ptr failure = std::current_exception();
        try {
            CollectBatch(transaction);
            try {
                SendBatchNow(transaction);
            } catch (...) {
                // Its rows are listed as failed; the failure that ended the run is the one raised.
            }
        } catch (...) {
            // The batch in flight failed: that ended the transaction before the failure met
            // since, which is not raised.
            failure = std::current_exception();
        }
        CommitRun(false);
        std::rethrow_exception(failure);
    }
    CommitRun(true);
}

void TQdDataImporter::PostRowInBatch(TQdImportTransaction& transaction, const std::string& refusal) {
    if (!refusal.empty() || !PostedWithLine(waitingLines_.text)) {
        // Refused before it reached the server; the rows posted before it are listed first.
        const std::string row = FailedRowLine(refusal);
        try {
            SendBatchNow(transaction);
        } catch (...) {
            errorRows_.Add(row);
            throw;
        }
        errorRows_.Add(row);
        OpenDestinationRow();
        return;
    }
    waitingLines_.ends.push_back(waitingLines_.text.size());
    if (waitingLines_.Rows() >= batchRows_ || waitingLines_.text.size() >= batchBytes_) HandOverBatch(transaction);
}

std::string_view TQdDataImporter::BatchLines::Line(size_t row) const {
    const size_t begin = row == 0 ? 0 : ends[row - 1];
    return std::string_view(text).substr(begin, ends[row] - begin);
}

// The buffers keep their room for the next batch.
void TQdDataImporter::BatchLines::Clear() {
    text.clear();
    ends.clear();
}

// The next batch starts on its way before the outcomes of the one before are listed, so
// the server is not kept waiting while they are.
void TQdDataImporter::HandOverBatch(TQdImportTransaction& transaction) {
    const std::vector<std::exception_ptr> outcomes = TakeSentOutcomes(transaction);
    if (waitingLines_.Rows() > 0) {
        std::swap(waitingLines_, sendingLines_);
        try {
            transaction.StartSendingRows(sendingLines_.Rows());
        } catch (...) {
            ListSent(outcomes);
            FailBatchInFlight(transaction);
            throw;
        }
        batchRows_ = std::min(2 * batchRows_, kRowsPerBatch);
    }
    ListSent(outcomes);
}

void TQdDataImporter::CollectBatch(TQdImportTransaction& transaction) { ListSent(TakeSentOutcomes(transaction)); }

std::vector<std::exception_ptr> TQdDataImporter::TakeSentOutcomes(TQdImportTransaction& transaction) {
    std::vector<std::exception_ptr> outcomes;
    if (sendingLines_.Rows() == 0) return outcomes;
    try {
        outcomes = transaction.CollectSentRows();
    } catch (...) {
        FailBatchInFlight(transaction);
        throw;
    }
    std::swap(sendingLines_, sentLines_);
    return outcomes;
}

void TQdDataImporter::ListSent(const std::vector<std::exception_ptr>& outcomes) {
    for (size_t i = 0; i < sentLines_.Rows(); ++i) {
        if (i < outcomes.size() && !outcomes[i])
            importedRows_.Add(sentLines_.Line(i));
        else
            errorRows_.Add(sentLines_.Line(i));
    }
    sentLines_.Clear();
}

void TQdDataImporter::SendBatchNow(TQdImportTransaction& transaction) {
    HandOverBatch(transaction);
    CollectBatch(transaction);
}

// The transaction failed while the batch was sent: the run ends, and the rows read
// meanwhile are never sent. Both are rows that failed, listed in the order they were read.
void TQdDataImporter::FailBatchInFlight(TQdImportTransaction& transaction) {
    for (const BatchLines* batch : {&sendingLines_, &waitingLines_}) {
        for (size_t i = 0; i < batch->Rows(); ++i) errorRows_.Add(batch->Line(i));
    }
    sendingLines_.Clear();
    waitingLines_.Clear();
    transaction.DropUnsentRows();
}

void TQdDataImporter::CommitRun(bool applyPendingRows) {
    try {
        if (applyPendingRows) destinationQuery_->ApplyUpdates();
        destinationDbInfo_->Commit();
    } catch (const std::exception& error) {
        RollBackFailedCommit(error.what());
    } catch (...) {
        RollBackFailedCommit("unknown error");
    }
}

// The run's rows went with its transaction, each now a failed row, unless its table keeps
// them whatever (one without transactions): they are there, and stay listed as imported.
void TQdDataImporter::RollBackFailedCommit(const std::string& message) {
    const bool rowsTakenBack = destinationDbInfo_->RollbackTakesBackRows();
    destinationDbInfo_->Rollback();
    TCompactStringList errors;
    errors.Add(kFailedCommitPrefix + message);
    for (const std::string& row : errorRows_) errors.Add(row);
    if (rowsTakenBack) {
        for (const std::string& row : importedRows_) errors.Add(row);
        importedRows_.Clear();
    }
    errorRows_ = std::move(errors);
}
