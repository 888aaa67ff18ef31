#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "data/StringList.h"

class TDataSet;
class TDriverDataSet;
class TField;
class TMemDataset;
class TQdDbConnectionInfo;
class TQdTableInfo;
class TSQLConnector;
class TSQLQuery;
class TVariant;
class TZConnection;
class TZQuery;

// Runs SQL and reads rows without its user knowing the access engine: it holds one
// dataset per engine, all on one connection description, and sends every operation to
// the dataset that the description's kind and engine select at that moment. On both
// server engines every posted or deleted row is applied and committed at once.
//
// The engine datasets follow the description's current driver objects: when a
// rollback recovery or Assign has replaced them, a dataset still on the old ones is
// closed and moved to the new ones before it is used again, so nothing freed is
// touched.
//
// A web-service description has no driver objects: its dataset is filled from the
// service's replies. Only a query that belongs to a table description reads rows
// (Open and Reopen fetch that table's SQLForDisplay, whatever text Open was given);
// ExecSQL sends the SQL text as a statement and its reply refills the dataset. Row
// changes never reach the service.
//
// The query catches nothing: driver, SQL and conversion errors reach the caller.
class TQdQuery {
public:
    // `info` is not owned and must outlive the query.
    explicit TQdQuery(TQdDbConnectionInfo& info);
    ~TQdQuery();
    TQdQuery(const TQdQuery&) = delete;
    TQdQuery& operator=(const TQdQuery&) = delete;

    // The table description this query belongs to (not owned); null for a query that
    // belongs to none. On a web-service description it decides what Open fetches.
    TQdTableInfo* TableInfo() const { return tableInfo_; }
    void SetTableInfo(TQdTableInfo* table) { tableInfo_ = table; }

    // Connects when needed and opens `sql` (the buffer engine opens its dataset and
    // ignores the text). `sql` always becomes the web-service SQL text as well; a
    // web-service query fetches its table's SQLForDisplay, or sends nothing without one.
    void Open(const std::string& sql);
    // Open with `values` bound, in order, to the statement's parameters, which its text
    // writes with ParameterMarker: values never become part of the text. A query whose
    // rows come from no server opens as Open does.
    void Open(const std::string& sql, const std::vector<TVariant>& values);
    // How the driver of the description's engine writes the marker of parameter `index`
    // (from 0); connects when needed. "?" where no server runs the text.
    std::string ParameterMarker(int index);
    // Runs the current SQL text again (a web-service query fetches its table again).
    void Reopen();
    void Close();
    // Runs a statement that returns no rows, then commits it. A web-service query sends
    // its SQL text to the service, and the reply becomes its dataset's contents.
    void ExecSQL();
    // Sends cached row changes and commits them; what AfterPost and AfterDelete do.
    // Nothing for a web-service query.
    void ApplyUpdates();
    // Posts the row being edited on the engine's dataset. A web-service query raises:
    // the service takes no row changes, so a post would keep a row that exists nowhere.
    void Post();

    // The live SQL text of the active engine or of the web-service kind; null for the
    // engine deNone. Set a statement with SetStatementText, not SetText.
    TStringList* SQL();
    void SetPacketRecords(int count);
    // Forward-only reading on both server engines, whose datasets it closes (the engine
    // datasets' SetUniDirectional): each row is fetched as Next reaches it and the one
    // passed is dropped, so RecordCount counts only the rows read so far. The buffer and
    // web-service datasets hold their rows whole, and keep them.
    void SetUniDirectional(bool on);

    // The active dataset: the web-service dataset for that kind, otherwise the one of
    // the description's engine; null for deNone.
    TDataSet* GetDataset() const;

    // On the active dataset. Names are found without regard to letter case.
    // FieldByName raises the dataset's field-not-found error; FindField gives null.
    // Without an active dataset the readers give 0, null or true (Eof), Next and
    // DisableControls do nothing, and Fields, FieldByName, SetRecNo and Insert raise.
    bool Eof() const;
    int FieldCount() const;
    TField& Fields(int index) const;
    TField& FieldByName(const std::string& name) const;
    TField* FindField(const std::string& name) const;
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount() const;
    void Next();
    void Insert();
    void DisableControls();

    // Rows inserted through a server engine's query, for a copy into it. The buffer
    // engine and the web service have no server: there these do nothing.
    //
    // With `keep` off, a posted row stays in the dataset only until the next row is
    // inserted: a copy's destination must not hold every row it sent in memory.
    void SetKeepsPostedRows(bool keep);
    // With batching on, a posted row waits for SendBatchedInserts. False, and nothing
    // changed, where the rows go to no server.
    bool SetBatchesInserts(bool on);
    // Sends the waiting rows in order, each in the savepoint `savepoint` of its own: one
    // entry per row, null where the server took it, else its refusal (the engine
    // dataset's SendInsertsEachInSavepoint).
    std::vector<std::exception_ptr> SendBatchedInserts(const std::string& savepoint);
    // SendBatchedInserts in two halves: Start hands the waiting rows to a thread of their
    // own and returns, Collect gives their outcomes once they are sent (the engine
    // dataset's StartSendingInsertsEachInSavepoint and CollectSentInserts). In between
    // nothing but posting new rows may touch the connection.
    void StartSendingBatchedInserts(const std::string& savepoint);
    std::vector<std::exception_ptr> CollectBatchedInserts();
    // The rows waiting for SendBatchedInserts are dropped.
    void DropBatchedInserts();
    // The waiting rows sent and committed in steps, so that the next row can be posted
    // while the server takes these (the engine dataset's TakeInsertsToCommit,
    // StartSendingTakenInserts and FinishSendingTakenInserts).
    void StartCommittingBatchedInserts();
    void FinishCommittingBatchedInserts();

    // By engine: the SQLdb or Zeos query's count, the buffer dataset's RecordCount, 0.
    // -1 (not known) for a web-service query: its statements run on no engine dataset.
    int64_t RowsAffected() const;

private:
    enum class Route { None, SqlDb, Zeos, Buffer, WebService };

    Route ActiveRoute() const;
    // The dataset of the description's engine, whatever its kind.
    TDataSet* EngineDataset() const;
    TDataSet* DatasetOf(Route route) const;
    TDataSet& RequireDataset() const;
    // The active dataset where its rows go to a server; null otherwise.
    TDriverDataSet* ServerDataset() const;
    bool ZeosPostIsCommittedAtOnce() const;
    void FetchTableRows();
    void OpenWith(const std::string& sql, const std::vector<TVariant>& values);

    // Rebind to the description's current driver objects (see the class comment).
    void FollowSqlConnection() const;
    void FollowZeosConnection() const;
    void FollowDriverObjects(Route route) const;
    TSQLConnector& ConnectedSqlConnection();
    TZConnection& ConnectedZeosConnection();
    TSQLConnector& RequireSqlConnection() const;
    TZConnection& RequireZeosConnection() const;

    TQdDbConnectionInfo& info_;
    std::unique_ptr<TZQuery> zeosQuery_;
    std::unique_ptr<TSQLQuery> sqlQuery_;
    std::unique_ptr<TMemDataset> bufferDataset_;
    TStringList bufferSql_;
    std::unique_ptr<TMemDataset> webServiceDataset_;  // no AfterPost/AfterDelete: nothing to apply
    TStringList webServiceSql_;
    TQdTableInfo* tableInfo_ = nullptr;
};

// Makes `sql` the one item of `text`. Split into lines, a statement would reach the
// server with every line ending as CR LF, and a line break inside one of its string
// literals would change the value the statement writes or compares.
void SetStatementText(TStringList& text, const std::string& sql);
