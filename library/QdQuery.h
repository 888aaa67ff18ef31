#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/StringList.h"

class TDataSet;
class TField;
class TMemDataset;
class TQdDbConnectionInfo;
class TSQLConnector;
class TSQLQuery;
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
// touched. A web-service description selects no dataset: opening it finds no rows.
//
// The query catches nothing: driver, SQL and conversion errors reach the caller.
class TQdQuery {
public:
    // `info` is not owned and must outlive the query.
    explicit TQdQuery(TQdDbConnectionInfo& info);
    ~TQdQuery();
    TQdQuery(const TQdQuery&) = delete;
    TQdQuery& operator=(const TQdQuery&) = delete;

    // Connects when needed and opens `sql` (the buffer engine opens its dataset and
    // ignores the text).
    void Open(const std::string& sql);
    // Runs the current SQL text again.
    void Reopen();
    void Close();
    // Runs a statement that returns no rows, then commits it.
    void ExecSQL();
    // Sends cached row changes and commits them; what AfterPost and AfterDelete do.
    void ApplyUpdates();
    // Posts the row being edited on the engine's dataset.
    void Post();

    // The live SQL text of the active engine; null for the engine deNone.
    TStringList* SQL();
    void SetPacketRecords(int count);

    // The active dataset: the one of the description's engine; null for deNone.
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

    // By engine: the SQLdb or Zeos query's count, the buffer dataset's RecordCount, 0.
    int64_t RowsAffected() const;

private:
    enum class Route { None, SqlDb, Zeos, Buffer, WebService };

    Route ActiveRoute() const;
    // The dataset of the description's engine, whatever its kind.
    TDataSet* EngineDataset() const;
    TDataSet* DatasetOf(Route route) const;
    TDataSet& RequireDataset() const;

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
};
