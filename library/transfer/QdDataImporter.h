#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QdImportConstants.h"
#include "data/CompactStringList.h"

class TDataSet;
class TField;
class TQdDbConnectionInfo;
class TQdImportTransaction;
class TQdQuery;
class TQdTableInfo;

// Where one destination column's value comes from: the source column named
// SourceField or, when the source rows have no column of that name, a constant
// ("getdate()", "newid()" or literal text, see ImportConstantOf).
class TQdFieldMap {
public:
    std::string SourceField;
    std::string DestinationField;
};

// Called with the source row number (from 1) and the number of source rows.
using TQdImportProgressEvent = std::function<void(int32_t position, int32_t total)>;

// Copies the rows of a source table, or of a custom SELECT, into one destination table,
// possibly of another server kind, filling each new row through the column mappings. A
// row the destination refuses is undone and listed in ErrorRows by its INSERT text; the
// copy goes on with the next row. A row holding a value that its destination column
// cannot hold (a text that is no date, a number beyond the column's range) is never
// sent: its line gives the reason after its INSERT text, " -- Invalid value for field
// "<name>": ...", the refused value left out. Afterwards every line of ImportedRows is a
// row that is in the destination and no line of ErrorRows is.
//
// Execute(true) commits each row as it is posted. Execute(false) makes the run one
// transaction with a savepoint per row, committed at its end; a run ended by an error
// commits the rows it listed as imported before the error leaves it; when the
// transaction itself is lost (its connection ended), its rows are listed as failed
// after an "ERROR APPLY/COMMIT: " line giving the reason, except where the destination
// table keeps them whatever (one without transactions, whose rows no rollback takes back):
// there they stay listed as imported, and the line still comes first among the failed.
//
// Both descriptions and both table descriptions belong to the caller and must outlive
// the importer's use of them. One importer may run many times (a multi-table copy sets
// both tables and its mappings anew before each Execute).
class TQdDataImporter {
public:
    // `aSourceSql` is kept trimmed; empty means the whole source table.
    TQdDataImporter(TQdDbConnectionInfo* aSourceDbInfo, TQdDbConnectionInfo* aDestinationDbInfo,
                    const std::string& aSourceSql);
    ~TQdDataImporter();
    TQdDataImporter(const TQdDataImporter&) = delete;
    TQdDataImporter& operator=(const TQdDataImporter&) = delete;

    TQdDbConnectionInfo* SourceDbInfo() const { return sourceDbInfo_; }
    TQdDbConnectionInfo* DestinationDbInfo() const { return destinationDbInfo_; }
    const std::string& SourceSql() const { return sourceSql_; }

    TQdTableInfo* SourceTable() const { return sourceTable_; }
    void SetSourceTable(TQdTableInfo* value) { sourceTable_ = value; }
    // Its Tablename names the table rows go to.
    TQdTableInfo* DestinationTable() const { return destinationTable_; }
    void SetDestinationTable(TQdTableInfo* value) { destinationTable_ = value; }

    const TQdImportProgressEvent& OnProgress() const { return onProgress_; }
    void SetOnProgress(TQdImportProgressEvent value) { onProgress_ = std::move(value); }

    // The queries over each side, with display notifications off; null for a side
    // whose description is missing (Validate refuses such a run).
    TQdQuery* SourceQuery() const { return sourceQuery_.get(); }
    TQdQuery* DestinationQuery() const { return destinationQuery_.get(); }

    // The importer owns the map from now on.
    void AddMapping(std::unique_ptr<TQdFieldMap> aFieldMap);
    void ClearMappings();
    int MappingCount() const { return static_cast<int>(mappings_.size()); }
    const std::vector<std::unique_ptr<TQdFieldMap>>& Mappings() const { return mappings_; }

    // Raises EDatabaseError naming the first missing input.
    void Validate() const;

    // The report line of aQuery's current row: "INSERT INTO <table>(<names>) VALUES
    // (<values>)" with the bare destination table name, every column, NULL or the value's
    // text in single quotes (blobs as GUID or "0x" hexadecimal text). Never sent to a
    // server, so quotes inside values stay as they are.
    std::string GetInsertSql(const TQdQuery& aQuery) const;
    // GetInsertSql's line appended to `line`.
    void AppendInsertSql(const TQdQuery& aQuery, std::string& line) const;

    // Failures opening the connections or queries, and failures while a row is started
    // or its columns are looked up, end the run and reach the caller.
    void Execute(bool aApplyUpdatesForEachRow);

    // Compact lists: a large copy's report must not cost more memory than its rows.
    const TCompactStringList& ErrorRows() const { return errorRows_; }
    const TCompactStringList& ImportedRows() const { return importedRows_; }
    // The report's lines for the columns that either table description left out, as it
    // could not describe them (TQdTableInfo::DroppedColumnLines): a copy mapped from the
    // descriptions leaves their values behind. Set anew by each Execute.
    const std::vector<std::string>& DroppedColumns() const { return droppedColumns_; }

private:
    // One mapping, its columns looked up once per run (the destination's again whenever
    // its query is reopened).
    struct ColumnBinding {
        const TQdFieldMap* map;
        const TField* source;
        TQdImportConstant constant;
        TField* destination;
    };

    void RefuseWebServiceDestination() const;
    void CollectDroppedColumns();
    std::string SourceSelect() const;
    void OpenSourceRows();
    void FetchWebServiceRows();
    void OpenDestinationRow();
    void BindSourceColumns();
    void BindDestinationColumns();
    void AppendInsertNames(const TDataSet* dataset, std::string& line) const;

    // The source rows counted, for the progress.
    int32_t RowTotal() const;
    // `postRow` gets the reason its row cannot be posted, or "" when it can.
    void CopyRows(const std::function<void(const std::string& refusal)>& postRow);
    std::string FillDestinationRow();
    void FillColumn(const ColumnBinding& binding);
    std::string FailedRowLine(const std::string& refusal) const;
    bool Posted();
    bool PostedWithLine(std::string& text);
    void CopyRowsEachCommitted();
    bool PostRowToCommit();
    void CopyRowsInOneTransaction();
    // Unticked, rows go to the server in batches, each row in a savepoint of its own; their
    // report lines wait here until the batch's outcomes arrive, so both lists keep the
    // rows' order. A batch is handed over at its number of rows, or this many bytes of
    // report lines (a measure of the values it holds), whichever comes first; it is sent
    // while the next one is read, one batch in flight at a time. The first batches are
    // small, so the server starts soon, and each is twice the one before up to the most:
    // the batch in flight and the one being read are the rows a copy holds.
    static constexpr size_t kFirstBatchRows = 256;
    static constexpr size_t kRowsPerBatch = 4096;
    static constexpr size_t kBatchBytes = 2 << 20;
    // Into a database file on this machine no round trip hides behind a batch, only the
    // hand-over between the threads: batches a quarter the size keep their rows and lines
    // in the processors' caches until the other thread reads them.
    static constexpr size_t kLocalBatchBytes = kBatchBytes / 4;
    // The report lines of a batch end to end, and where each ends.
    struct BatchLines {
        std::string text;
        std::vector<size_t> ends;
        size_t Rows() const { return ends.size(); }
        std::string_view Line(size_t row) const;
        void Clear();
    };
    void PostRowInBatch(TQdImportTransaction& transaction, const std::string& refusal);
    // The batch in flight is collected first, then the waiting rows start on their way.
    void HandOverBatch(TQdImportTransaction& transaction);
    // Lists the outcomes of the batch in flight, if any.
    void CollectBatch(TQdImportTransaction& transaction);
    // Waits for the outcomes of the batch in flight, whose lines then wait in sentLines_
    // for ListSent.
    std::vector<std::exception_ptr> TakeSentOutcomes(TQdImportTransaction& transaction);
    void ListSent(const std::vector<std::exception_ptr>& outcomes);
    // The waiting rows sent and listed before it returns, after those in flight.
    void SendBatchNow(TQdImportTransaction& transaction);
    void FailBatchInFlight(TQdImportTransaction& transaction);
    void CommitRun(bool applyPendingRows);
    void RollBackFailedCommit(const std::string& message);

    TCompactStringList errorRows_;
    TCompactStringList importedRows_;
    std::vector<std::string> droppedColumns_;
    std::vector<std::unique_ptr<TQdFieldMap>> mappings_;
    TQdDbConnectionInfo* destinationDbInfo_;
    TQdTableInfo* destinationTable_ = nullptr;
    TQdImportProgressEvent onProgress_;
    TQdDbConnectionInfo* sourceDbInfo_;
    TQdTableInfo* sourceTable_ = nullptr;
    std::unique_ptr<TQdQuery> sourceQuery_;
    std::unique_ptr<TQdQuery> destinationQuery_;
    std::string sourceSql_;

    int64_t sourceRowCount_ = 0;  // for the progress
    std::string destinationSelect_;
    std::vector<ColumnBinding> bindings_;
    bool destinationBound_ = false;
    BatchLines waitingLines_;             // of the rows posted since the last batch was handed over
    BatchLines sendingLines_;             // of the batch in flight
    BatchLines sentLines_;                // of the batch whose outcomes are being listed
    size_t batchRows_ = kFirstBatchRows;  // the rows of the next batch
    size_t batchBytes_ = kBatchBytes;     // of report lines, for this run's destination
    std::string destinationInsertNames_;  // AppendInsertNames of the bound destination
    // Ticked, what PostRowToCommit gives of the row read last, and the report line of the
    // row sent while it was read.
    std::string rowRefusal_;
    bool rowPosted_ = false;
    bool nextRowRead_ = false;  // PostRowToCommit of the row read while one was sent
    std::string waitingRowLine_;
    std::string sentRowLine_;
};
