/*
 * Sends each call of the query to one of four datasets built up front, chosen anew on every call
 * from the description's web-service flag and engine. Each lookup first rebinds the SQLdb or Zeos
 * query to the description's current driver objects, and calls that need a server open the
 * connection through ConnectedSqlConnection or ConnectedZeosConnection. The datasets' post and
 * delete handlers call back into ApplyUpdates, and Post recognises that handler by its type to
 * decide whether a Zeos post commits in one step. The batched-insert calls pass straight to the
 * active server dataset.
 */
#include "QdQuery.h"

#include "QdDbConnectionInfo.h"
#include "QdHttp.h"
#include "data/Errors.h"
#include "data/MemDataset.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

[[noreturn]] void FailWithoutDriverObject() {
    throw EDatabaseError("The query's connection description has no driver objects");
}

// The post and delete handler the query installs: a type of its own, so that the query
// can tell its handler from one a user of the query put in its place.
struct ApplyUpdatesOf {
    TQdQuery* query;
    // Applies on the query, not on the dataset handed in, so the route active at the time of the
    // post decides what is sent and committed.
    void operator()(TDataSet&) const { query->ApplyUpdates(); }
};

}  // namespace

// All four datasets exist for the query's whole life, whichever engine the description selects
// now, so a change of engine or kind needs no new objects.
TQdQuery::TQdQuery(TQdDbConnectionInfo& info)
    : info_(info),
      zeosQuery_(std::make_unique<TZQuery>()),
      sqlQuery_(std::make_unique<TSQLQuery>()),
      bufferDataset_(std::make_unique<TMemDataset>()),
      webServiceDataset_(std::make_unique<TMemDataset>()) {
    zeosQuery_->SetConnection(info_.ZeosConnection());
    sqlQuery_->SetDatabase(info_.SqlConnection());
    sqlQuery_->PacketRecords = -1;
    sqlQuery_->MaxIndexesCount = 100;

    // One handler value is copied into each server and buffer dataset; every copy holds this
    // query's pointer, which ZeosPostIsCommittedAtOnce checks.
    const TDataSet::Event applyUpdates = ApplyUpdatesOf{this};
    for (TDataSet* dataset : {static_cast<TDataSet*>(zeosQuery_.get()), static_cast<TDataSet*>(sqlQuery_.get()),
                              static_cast<TDataSet*>(bufferDataset_.get())}) {
        dataset->AfterPost = applyUpdates;
        dataset->AfterDelete = applyUpdates;
    }
}

// Defined here, where the dataset classes are complete, because the unique_ptr members can only be
// destroyed with the full types in view.
TQdQuery::~TQdQuery() = default;

TQdQuery::Route TQdQuery::ActiveRoute() const {
    // The web-service kind wins over the engine: a web-service description whose engine is deSqlDB
    // still takes the web-service route.
    if (info_.ThroughWebService()) return Route::WebService;
    switch (info_.DbEngineType()) {
        case deSqlDB: return Route::SqlDb;
        case deZeos: return Route::Zeos;
        case deBuffer: return Route::Buffer;
        default: return Route::None;
    }
}

TDataSet* TQdQuery::DatasetOf(Route route) const {
    // Rebinding happens on every lookup, so even GetDataset or Eof may close a SQLdb or Zeos query
    // whose driver objects were replaced.
    FollowDriverObjects(route);
    switch (route) {
        case Route::SqlDb: return sqlQuery_.get();
        case Route::Zeos: return zeosQuery_.get();
        case Route::Buffer: return bufferDataset_.get();
        case Route::WebService: return webServiceDataset_.get();
        default: return nullptr;
    }
}

TDataSet* TQdQuery::GetDataset() const { return DatasetOf(ActiveRoute()); }

TDataSet* TQdQuery::EngineDataset() const {
    switch (info_.DbEngineType()) {
        case deSqlDB: return DatasetOf(Route::SqlDb);
        case deZeos: return DatasetOf(Route::Zeos);
        case deBuffer: return DatasetOf(Route::Buffer);
        default: return nullptr;
    }
}

TDataSet& TQdQuery::RequireDataset() const {
    TDataSet* dataset = GetDataset();
    if (!dataset) throw EDatabaseError("The query has no dataset: its connection selects no access engine");
    return *dataset;
}

// Uses the active route, so on a web-service description every batched-insert call below finds
// null and does nothing, whatever the engine.
TDriverDataSet* TQdQuery::ServerDataset() const {
    switch (ActiveRoute()) {
        case Route::SqlDb: return sqlQuery_.get();
        case Route::Zeos: return zeosQuery_.get();
        default: return nullptr;
    }
}

void TQdQuery::SetKeepsPostedRows(bool keep) {
    if (TDriverDataSet* rows = ServerDataset()) rows->SetKeepsPostedRows(keep);
}

bool TQdQuery::SetBatchesInserts(bool on) {
    TDriverDataSet* rows = ServerDataset();
    if (rows) rows->SetBatchesInserts(on);
    return rows != nullptr;
}

std::vector<std::exception_ptr> TQdQuery::SendBatchedInserts(const std::string& savepoint) {
    TDriverDataSet* rows = ServerDataset();
    return rows ? rows->SendInsertsEachInSavepoint(savepoint) : std::vector<std::exception_ptr>();
}

void TQdQuery::StartSendingBatchedInserts(const std::string& savepoint) {
    if (TDriverDataSet* rows = ServerDataset()) rows->StartSendingInsertsEachInSavepoint(savepoint);
}

std::vector<std::exception_ptr> TQdQuery::CollectBatchedInserts() {
    TDriverDataSet* rows = ServerDataset();
    return rows ? rows->CollectSentInserts() : std::vector<std::exception_ptr>();
}

void TQdQuery::DropBatchedInserts() {
    if (TDriverDataSet* rows = ServerDataset()) rows->DropWaitingInserts();
}

// The waiting rows are taken before sending starts, so rows posted afterwards are not part of this
// round; FinishCommittingBatchedInserts completes it.
void TQdQuery::StartCommittingBatchedInserts() {
    if (TDriverDataSet* rows = ServerDataset()) {
        rows->TakeInsertsToCommit();
        rows->StartSendingTakenInserts();
    }
}

void TQdQuery::FinishCommittingBatchedInserts() {
    if (TDriverDataSet* rows = ServerDataset()) rows->FinishSendingTakenInserts();
}

void TQdQuery::FollowSqlConnection() const {
    const std::shared_ptr<TSQLConnector>& current = info_.SqlConnection();
    if (sqlQuery_->UsesDatabase(current)) return;
    // Rows read through replaced driver objects belong to a connection that is gone.
    sqlQuery_->Close();
    sqlQuery_->SetDatabase(current);
}

void TQdQuery::FollowZeosConnection() const {
    const std::shared_ptr<TZConnection>& current = info_.ZeosConnection();
    if (zeosQuery_->UsesConnection(current)) return;
    zeosQuery_->Close();
    zeosQuery_->SetConnection(current);
}

void TQdQuery::FollowDriverObjects(Route route) const {
    if (route == Route::SqlDb)
        FollowSqlConnection();
    else if (route == Route::Zeos)
        FollowZeosConnection();
}

// Rebinds before checking, so the query and the returned connector are the same objects; a null
// connector raises the no-driver-objects error.
TSQLConnector& TQdQuery::RequireSqlConnection() const {
    FollowSqlConnection();
    const std::shared_ptr<TSQLConnector>& connector = info_.SqlConnection();
    if (!connector) FailWithoutDriverObject();
    return *connector;
}

TZConnection& TQdQuery::RequireZeosConnection() const {
    FollowZeosConnection();
    const std::shared_ptr<TZConnection>& connection = info_.ZeosConnection();
    if (!connection) FailWithoutDriverObject();
    return *connection;
}

TSQLConnector& TQdQuery::ConnectedSqlConnection() {
    TSQLConnector& connector = RequireSqlConnection();
    if (!connector.Connected()) connector.Open();
    return connector;
}

TZConnection& TQdQuery::ConnectedZeosConnection() {
    TZConnection& connection = RequireZeosConnection();
    if (!connection.Connected()) connection.Connect();
    return connection;
}

void TQdQuery::FetchTableRows() {
    // Without a table description there is nothing the service could be asked for:
    // the dataset keeps what it holds.
    if (tableInfo_) TQdHttpUtils::SendQuery(tableInfo_, info_, webServiceDataset_.get());
}

void TQdQuery::Open(const std::string& sql) { OpenWith(sql, {}); }

void TQdQuery::Open(const std::string& sql, const std::vector<TVariant>& values) { OpenWith(sql, values); }

// The server routes open the connection first; every other route, a web-service description
// included, gives "?" for any index.
std::string TQdQuery::ParameterMarker(int index) {
    switch (ActiveRoute()) {
        case Route::SqlDb: ConnectedSqlConnection(); return sqlQuery_->ParameterMarker(index);
        case Route::Zeos: ConnectedZeosConnection(); return zeosQuery_->ParameterMarker(index);
        default: return "?";
    }
}

void TQdQuery::OpenWith(const std::string& sql, const std::vector<TVariant>& values) {
    // Written before the route is chosen, so a description that later turns to the web service
    // keeps the last statement for ExecSQL.
    SetStatementText(webServiceSql_, sql);
    switch (ActiveRoute()) {
        case Route::SqlDb:
            ConnectedSqlConnection();
            sqlQuery_->SetParamValues(values);
            SetStatementText(sqlQuery_->SQL, sql);
            break;
        case Route::Zeos:
            ConnectedZeosConnection();
            // The Zeos query is closed before its parameters and text change; the SQLdb query is
            // closed only in Reopen.
            zeosQuery_->Close();
            zeosQuery_->SetParamValues(values);
            SetStatementText(zeosQuery_->SQL, sql);
            break;
        default: break;
    }
    // On the server routes Reopen closes and opens again so the new text and values take effect;
    // on the web-service route it fetches the table, not `sql`.
    Reopen();
}

void TQdQuery::Reopen() {
    switch (ActiveRoute()) {
        case Route::SqlDb:
            ConnectedSqlConnection();
            sqlQuery_->Close();
            sqlQuery_->Open();
            break;
        case Route::Zeos:
            ConnectedZeosConnection();
            zeosQuery_->Close();
            zeosQuery_->Open();
            break;
        case Route::Buffer: bufferDataset_->Open(); break;
        case Route::WebService: FetchTableRows(); break;
        case Route::None: break;
    }
}

void TQdQuery::Close() {
    if (TDataSet* dataset = GetDataset()) dataset->Close();
}

void TQdQuery::ExecSQL() {
    switch (ActiveRoute()) {
        case Route::SqlDb: {
            TSQLConnector& connector = ConnectedSqlConnection();
            sqlQuery_->ExecSQL();
            // CommitRetaining commits the statement while keeping the transaction open for the
            // query's later reads.
            connector.Transaction().CommitRetaining();
            break;
        }
        case Route::Zeos: {
            TZConnection& connection = ConnectedZeosConnection();
            zeosQuery_->ExecSQL();
            // With AutoCommit on, the Zeos connection has committed the statement itself;
            // otherwise cached changes are applied and the work committed explicitly.
            if (!connection.AutoCommit()) {
                zeosQuery_->ApplyUpdates();
                connection.Commit();
            }
            break;
        }
        case Route::Buffer: bufferDataset_->Refresh(); break;
        case Route::WebService:
            // The text comes from webServiceSql_, which OpenWith or a caller of SQL() wrote; the
            // service's reply replaces the dataset's contents.
            TQdHttpUtils::ExecuteQuery(webServiceSql_.Text(), info_, webServiceDataset_.get());
            break;
        case Route::None: break;
    }
}

void TQdQuery::ApplyUpdates() {
    switch (ActiveRoute()) {
        case Route::SqlDb: {
            RequireSqlConnection();
            sqlQuery_->ApplyUpdatesAndCommitRetaining();
            break;
        }
        case Route::Zeos: {
            TZConnection& connection = RequireZeosConnection();
            if (!connection.AutoCommit()) {
                zeosQuery_->ApplyUpdates();
                connection.Commit();
            }
            break;
        }
        case Route::Buffer:
        case Route::None:
        case Route::WebService: break;
    }
}

void TQdQuery::Post() {
    if (info_.ThroughWebService())
        throw EDatabaseError("Rows cannot be posted to a web-service connection: the service takes no row changes");
    // The engine deNone gives null, and the post is skipped without an error.
    TDataSet* dataset = EngineDataset();
    if (!dataset) return;
    // Otherwise the dataset's Post runs whatever AfterPost handler is installed, such as this
    // query's ApplyUpdatesOf or an import transaction's SendPostedRow.
    if (dataset == zeosQuery_.get() && ZeosPostIsCommittedAtOnce())
        zeosQuery_->PostAndCommit();
    else
        dataset->Post();
}

// With its own post handler in place on a Zeos connection that does not commit by
// itself, the query commits every post as soon as it is made: the row's INSERT may then
// take the commit along. The handler is asked first: a copy that sets it aside may have
// rows in flight on the connection, which nothing else may touch meanwhile.
bool TQdQuery::ZeosPostIsCommittedAtOnce() const {
    // target gives null when the installed handler is of another type, such as the SendPostedRow
    // an import transaction puts in its place.
    const auto* handler = zeosQuery_->AfterPost.target<ApplyUpdatesOf>();
    // A handler of the right type made for a different query does not count either.
    if (!handler || handler->query != this) return false;
    const std::shared_ptr<TZConnection>& connection = info_.ZeosConnection();
    // A missing or closed connection, or one that commits by itself, falls back to the plain Post.
    return connection && connection->Connected() && !connection->AutoCommit();
}

TStringList* TQdQuery::SQL() {
    switch (ActiveRoute()) {
        case Route::SqlDb: return &sqlQuery_->SQL;
        case Route::Zeos: return &zeosQuery_->SQL;
        // Nothing in this file writes bufferSql_; the buffer dataset is opened without it.
        case Route::Buffer: return &bufferSql_;
        case Route::WebService: return &webServiceSql_;
        case Route::None: break;
    }
    return nullptr;
}

void TQdQuery::SetPacketRecords(int count) {
    // Depends on the engine at the time of the call: set while the engine is Zeos or buffer, the
    // count is dropped and the constructor's -1 stays.
    if (info_.DbEngineType() == deSqlDB) sqlQuery_->PacketRecords = count;
}

void TQdQuery::SetUniDirectional(bool on) {
    // Both server queries change whatever the active route, so the setting still holds after a
    // change of engine.
    for (TDriverDataSet* dataset :
         {static_cast<TDriverDataSet*>(sqlQuery_.get()), static_cast<TDriverDataSet*>(zeosQuery_.get())}) {
        dataset->Close();
        dataset->SetUniDirectional(on);
    }
}

bool TQdQuery::Eof() const {
    const TDataSet* dataset = GetDataset();
    // No dataset reads as being at the end, so a loop on !Eof() ends at once.
    return dataset ? dataset->Eof() : true;
}

int TQdQuery::FieldCount() const {
    const TDataSet* dataset = GetDataset();
    return dataset ? dataset->FieldCount() : 0;
}

// RequireDataset raises when the description selects no engine, since a reference cannot be null.
TField& TQdQuery::Fields(int index) const { return RequireDataset().Fields(index); }

TField& TQdQuery::FieldByName(const std::string& name) const { return RequireDataset().FieldByName(name); }

TField* TQdQuery::FindField(const std::string& name) const {
    const TDataSet* dataset = GetDataset();
    return dataset ? dataset->FindField(name) : nullptr;
}

int TQdQuery::RecNo() const {
    const TDataSet* dataset = GetDataset();
    return dataset ? dataset->RecNo() : 0;
}

void TQdQuery::SetRecNo(int recNo) { RequireDataset().SetRecNo(recNo); }

int TQdQuery::RecordCount() const {
    const TDataSet* dataset = GetDataset();
    return dataset ? dataset->RecordCount() : 0;
}

void TQdQuery::Next() {
    if (TDataSet* dataset = GetDataset()) dataset->Next();
}

void TQdQuery::Insert() { RequireDataset().Insert(); }

void TQdQuery::DisableControls() {
    if (TDataSet* dataset = GetDataset()) dataset->DisableControls();
}

int64_t TQdQuery::RowsAffected() const {
    // Checked before the engine, so a web-service description reports -1 whatever engine it also
    // names.
    if (info_.ThroughWebService()) return -1;
    switch (info_.DbEngineType()) {
        case deSqlDB: return sqlQuery_->RowsAffected();
        case deZeos: return zeosQuery_->RowsAffected();
        case deBuffer: return bufferDataset_->RecordCount();
        default: return 0;
    }
}

void SetStatementText(TStringList& text, const std::string& sql) {
    // Clearing first drops any earlier statement or lines added elsewhere, so the list holds this
    // statement alone.
    text.Clear();
    text.Add(sql);
}
