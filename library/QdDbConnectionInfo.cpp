/*
 * Holds one side's connection fields and, when created with the flag, mirrors them into an SQLdb
 * connector and a Zeos connection. Setters push each change into the driver objects when present,
 * and ApplyConnectionParams pushes them all again before Open. Open, Close, Commit, Rollback and
 * ExecuteDirect dispatch on the engine type and do nothing for web-service kinds. A schema filled
 * in by SetDefaultSchema is flagged as default and dropped when the kind or database changes. A
 * failed rollback and Assign both replace the driver objects with newly built ones.
 */
#include "QdDbConnectionInfo.h"

#include <utility>

#include "QdFileNames.h"
#include "QdSavedLine.h"
#include "QdServerKind.h"
#include "QdStringUtils.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "data/TextScan.h"
#include "sqldb/SqlDb.h"
#include "sys/FileSystem.h"
#include "zeos/Zeos.h"

namespace {

// The two driver objects are made together so that a description holds both or neither.
struct DriverObjects {
    std::shared_ptr<TSQLConnector> sqlConnection;
    std::shared_ptr<TZConnection> zeosConnection;
};

DriverObjects MakeDriverObjects() {
    DriverObjects objects{std::make_shared<TSQLConnector>(), std::make_shared<TZConnection>()};
    // With AutoCommit off, Commit really commits on Zeos and Rollback has an open transaction to
    // take back.
    objects.zeosConnection->SetAutoCommit(false);
    return objects;
}

// Sets the "name=value" line of `name` in a driver's parameter list, adding it when absent.
void SetParamValue(TStringList& params, const std::string& name, const std::string& value) {
    // The match is on the text before the first '=', ignoring case. For example, "port=1" with
    // name "Port" and value "5" is replaced by "Port=5". Only the first match is replaced.
    const std::string line = name + "=" + value;
    for (int i = 0; i < params.Count(); ++i) {
        const std::string& existing = params[i];
        const std::string::size_type equals = existing.find('=');
        if (equals != std::string::npos && textscan::EqualsIgnoreCase(existing.substr(0, equals), name)) {
            params.Put(i, line);
            return;
        }
    }
    params.Add(line);
}

// The content becomes a copy of `lines` in the same order.
void ReplaceLines(TStringList& target, const TStringList& lines) {
    const TStringList copy = lines;  // `lines` may be `target` itself
    target.Clear();
    for (const std::string& line : copy) target.Add(line);
}

// The new objects of a rollback recovery are configured exactly as the ones they
// replace, so that reconnecting reaches the same server through the same client
// library (port entry, properties and library override included).
void CopySettings(TSQLConnector& from, TSQLConnector& to) {
    to.ConnectorType = from.ConnectorType;
    to.HostName = from.HostName;
    to.UserName = from.UserName;
    to.Password = from.Password;
    to.DatabaseName = from.DatabaseName;
    to.Params = from.Params;
    to.Loader() = from.Loader();
}

// Unlike the connector, Zeos keeps its port in a field of its own rather than in its properties.
void CopySettings(const TZConnection& from, TZConnection& to) {
    to.Protocol = from.Protocol;
    to.HostName = from.HostName;
    to.Port = from.Port;
    to.Database = from.Database;
    to.User = from.User;
    to.Password = from.Password;
    to.LibraryLocation = from.LibraryLocation;
    to.Properties = from.Properties;
}

}  // namespace

// Without the flag there are no driver objects, and setters that check HasConnections change only
// the fields.
TQdDbConnectionInfo::TQdDbConnectionInfo(bool createConnections) : createConnections_(createConnections) {
    if (createConnections_) CreateConnections();
}

// Each object is freed here unless a query or another holder still shares it.
TQdDbConnectionInfo::~TQdDbConnectionInfo() {
    sqlConnection_.reset();
    zeosConnection_.reset();
}

// Any earlier objects are dropped without their settings being copied. The fields reach the new
// ones at the next ApplyConnectionParams.
void TQdDbConnectionInfo::CreateConnections() {
    DriverObjects objects = MakeDriverObjects();
    sqlConnection_ = std::move(objects.sqlConnection);
    zeosConnection_ = std::move(objects.zeosConnection);
}

std::string TQdDbConnectionInfo::Identifier() const {
    const std::string kind = std::to_string(static_cast<int>(dbType_));
    // For a local-file kind only the file name counts, so the same file in two folders gives the
    // same identifier. The kind number is appended in decimal.
    if (ServerKindOf(dbType_).connection.databaseIsLocalFile)
        return "ID" + ToValidIdentifier(ExtractFileName(database_) + kind);
    // For example, server "srv", database "db" and kind 0 give "ID" plus
    // ToValidIdentifier("srvdb0").
    return "ID" + ToValidIdentifier(server_ + database_ + kind);
}

void TQdDbConnectionInfo::SetDbType(TQdDatabaseType value) {
    // The old default schema is dropped before the kind changes, because it came from the old
    // kind.
    if (value != dbType_) DropDefaultSchema();
    dbType_ = value;
    // A web-service kind leaves the drivers' connector type and protocol as they were.
    if (HasConnections() && !ThroughWebService()) {
        sqlConnection_->ConnectorType = GetSqlDbConnectorType(dbType_);
        zeosConnection_->Protocol = GetZeosProtocol(dbType_);
    }
}

void TQdDbConnectionInfo::SetServer(const std::string& value) {
    server_ = value;
    if (HasConnections()) {
        sqlConnection_->HostName = server_;
        zeosConnection_->HostName = server_;
    }
}

void TQdDbConnectionInfo::SetDatabase(const std::string& value) {
    // A changed database invalidates a default schema that came from it, as MySQL's database-name
    // default does.
    if (value != database_) DropDefaultSchema();
    database_ = value;
    if (createConnections_) {
        // ZeosDatabase also depends on the kind, server and port (the Oracle descriptor). It is
        // only current if those were set first, and ApplyConnectionParams recomputes it at Open.
        zeosConnection_->Database = ZeosDatabase();
        sqlConnection_->DatabaseName = database_;
    }
}

void TQdDbConnectionInfo::SetUsername(const std::string& value) {
    username_ = value;
    if (HasConnections()) {
        sqlConnection_->UserName = username_;
        zeosConnection_->User = username_;
    }
}

void TQdDbConnectionInfo::SetPassword(const std::string& value) {
    password_ = value;
    if (HasConnections()) {
        sqlConnection_->Password = password_;
        zeosConnection_->Password = password_;
    }
}

void TQdDbConnectionInfo::SetPort(int32_t value) {
    port_ = value;
    if (createConnections_) {
        zeosConnection_->Port = port_;
        // The connector holds the port as a "Port=<n>" line in its Params, which replaces an
        // existing Port line.
        SetParamValue(sqlConnection_->Params, "Port", std::to_string(port_));
    }
}

void TQdDbConnectionInfo::SetDbEngineType(TQdDatabaseEngineType value) {
    if (dbEngineType_ != value) dbEngineType_ = value;
}

bool TQdDbConnectionInfo::Connected() const {
    if (!createConnections_) return false;
    // Either engine being connected counts, whichever engine is chosen.
    if ((sqlConnection_ && sqlConnection_->Connected()) || (zeosConnection_ && zeosConnection_->Connected()))
        return true;
    // A web-service kind reports connected whenever the description was made with the flag.
    return ThroughWebService();
}

// The pointer leads into the current driver object, so it is only good until a rollback recovery
// or Assign replaces that object.
TStringList* TQdDbConnectionInfo::Properties() const {
    if (dbEngineType_ == deSqlDB && sqlConnection_) return &sqlConnection_->Params;
    if (dbEngineType_ == deZeos && zeosConnection_) return &zeosConnection_->Properties;
    return nullptr;
}

void TQdDbConnectionInfo::SetProperties(const TStringList& lines) {
    // This does nothing when Properties is null, i.e. for another engine or without driver
    // objects.
    if (TStringList* list = Properties()) ReplaceLines(*list, lines);
}

void TQdDbConnectionInfo::SetSchema(const std::string& value) {
    if (schema_ != value) schema_ = value;
    // Even setting the same value marks the schema as the caller's choice, so later kind or
    // database changes keep it.
    schemaIsDefault_ = false;
}

// A default schema belongs to the kind and database it was derived from: MySQL's is the
// database itself, and another kind's default means nothing to this one.
void TQdDbConnectionInfo::DropDefaultSchema() {
    // A caller-set schema survives; only the flag is cleared.
    if (schemaIsDefault_) schema_.clear();
    schemaIsDefault_ = false;
}

void TQdDbConnectionInfo::SetLibraryLocation(const std::string& value) {
    // The path is stored even without driver objects, but it reaches the drivers only when both
    // exist.
    libraryLocation_ = value;
    if (!HasConnections()) return;
    TSQLDBLibraryLoader& loader = sqlConnection_->Loader();
    // Both engines get the same absolute path, and the loader is tied to the kind current at this
    // call.
    if (sys::FileExists(libraryLocation_)) {
        // The file just checked, not whatever a bare name or a later current folder finds.
        const std::string checked = sys::AbsolutePath(libraryLocation_);
        zeosConnection_->LibraryLocation = checked;
        loader.LibraryName = checked;
        loader.ConnectionType = GetSqlDbConnectorType(dbType_);
        loader.Enabled = true;
    } else {
        // A missing file turns the loader off and clears both locations, so each engine uses its
        // default client library.
        loader.Enabled = false;
        zeosConnection_->LibraryLocation.clear();
        loader.LibraryName.clear();
    }
}

void TQdDbConnectionInfo::SetWebServiceURL(const std::string& value) {
    if (webServiceUrl_ != value) webServiceUrl_ = value;
}

void TQdDbConnectionInfo::SetWebServiceToken(const std::string& value) {
    if (webServiceToken_ != value) webServiceToken_ = value;
}

void TQdDbConnectionInfo::SetWebServiceDbType(const std::string& value) {
    if (webServiceDbType_ != value) webServiceDbType_ = value;
}

void TQdDbConnectionInfo::Open() {
    // Fields are applied first, even for web-service kinds, so the drivers match setters that ran
    // while they were absent.
    ApplyConnectionParams();
    if (ThroughWebService()) return;
    switch (dbEngineType_) {
        case deSqlDB:
            if (!sqlConnection_) FailWithoutDriverObjects("open");
            sqlConnection_->Open();
            break;
        case deZeos:
            if (!zeosConnection_) FailWithoutDriverObjects("open");
            zeosConnection_->Connect();
            break;
        // An unlisted engine type neither fails nor connects.
        default: break;
    }
}

void TQdDbConnectionInfo::Close() {
    if (ThroughWebService()) return;
    // Missing driver objects are skipped silently here, whereas Open, Commit and Rollback throw.
    if (dbEngineType_ == deSqlDB && sqlConnection_)
        sqlConnection_->Close(true);
    else if (dbEngineType_ == deZeos && zeosConnection_)
        zeosConnection_->Disconnect();
}

void TQdDbConnectionInfo::Commit() {
    if (ThroughWebService()) return;
    switch (dbEngineType_) {
        case deSqlDB:
            if (!sqlConnection_) FailWithoutDriverObjects("commit");
            // CommitRetaining keeps the SQLdb transaction open after the commit.
            sqlConnection_->Transaction().CommitRetaining();
            break;
        case deZeos:
            if (!zeosConnection_) FailWithoutDriverObjects("commit");
            if (!zeosConnection_->AutoCommit()) zeosConnection_->Commit();
            break;
        default: break;
    }
}

void TQdDbConnectionInfo::Rollback() {
    if (ThroughWebService()) return;
    // Whether it was connected is taken before the call: a failing rollback may be
    // what tells the driver that the server has dropped the connection.
    const auto rollBackOrRecover = [this](auto&& rollBack) {
        const bool wasConnected = Connected();
        try {
            // Only std::exception is caught, so anything else propagates without recovery.
            rollBack();
        } catch (const std::exception&) {
            RecoverFromFailedRollback(wasConnected);
        }
    };
    switch (dbEngineType_) {
        case deSqlDB:
            if (!sqlConnection_) FailWithoutDriverObjects("roll back");
            rollBackOrRecover([this] { sqlConnection_->Transaction().Rollback(); });
            break;
        case deZeos:
            if (!zeosConnection_) FailWithoutDriverObjects("roll back");
            rollBackOrRecover([this] { zeosConnection_->Rollback(); });
            break;
        default: break;
    }
}

bool TQdDbConnectionInfo::RollbackTakesBackRows() const {
    switch (dbEngineType_) {
        // Without driver objects nothing can have been written, so nothing is left behind and the
        // answer is true.
        case deSqlDB: return !sqlConnection_ || sqlConnection_->RollbackTakesBackRows();
        case deZeos: return !zeosConnection_ || zeosConnection_->RollbackTakesBackRows();
        default: return true;
    }
}

// A connection whose rollback failed cannot be trusted any more (the server may have
// dropped it, or the transaction state is unknown), so it is replaced by a fresh one.
void TQdDbConnectionInfo::RecoverFromFailedRollback(bool wasConnected) {
    // New objects are configured from the old ones before the old ones are released.
    DriverObjects fresh = MakeDriverObjects();
    if (sqlConnection_) CopySettings(*sqlConnection_, *fresh.sqlConnection);
    if (zeosConnection_) CopySettings(*zeosConnection_, *fresh.zeosConnection);
    // The old Zeos connection goes before the old connector, each closing its native
    // connection as it is freed.
    zeosConnection_ = std::move(fresh.zeosConnection);
    sqlConnection_ = std::move(fresh.sqlConnection);
    // Open reapplies all fields and reconnects. Its failure propagates from Rollback.
    if (wasConnected) Open();
}

void TQdDbConnectionInfo::ExecuteDirect(const std::string& sql) {
    if (ThroughWebService()) return;
    switch (dbEngineType_) {
        case deSqlDB:
            if (!sqlConnection_) FailWithoutDriverObjects("execute");
            // Nothing is committed here; Commit must be called for the change to stay.
            sqlConnection_->ExecuteDirect(sql);
            break;
        case deZeos:
            if (!zeosConnection_) FailWithoutDriverObjects("execute");
            zeosConnection_->ExecuteDirect(sql);
            break;
        default: break;
    }
}

void TQdDbConnectionInfo::ApplyConnectionParams() {
    // Needs both driver objects. The connector's port stays in its Params as SetPort left it.
    if (!HasConnections()) return;
    sqlConnection_->UserName = username_;
    sqlConnection_->HostName = server_;
    sqlConnection_->Password = password_;
    sqlConnection_->ConnectorType = GetSqlDbConnectorType(dbType_);
    sqlConnection_->DatabaseName = database_;

    zeosConnection_->User = username_;
    zeosConnection_->HostName = server_;
    zeosConnection_->Port = port_;
    zeosConnection_->Password = password_;
    zeosConnection_->Protocol = GetZeosProtocol(dbType_);
    zeosConnection_->Database = ZeosDatabase();

    // The default schema is filled in after the fields, since it may be derived from the user name
    // or database.
    SetDefaultSchema();
}

void TQdDbConnectionInfo::SetDefaultSchema() {
    // A schema set by the caller or a default already filled in is kept.
    if (!schema_.empty()) return;
    const TQdServerKind::Connection& kind = ServerKindOf(dbType_).connection;
    switch (kind.defaultSchema) {
        case TQdDefaultSchema::Fixed: schema_ = kind.fixedSchema; break;
        case TQdDefaultSchema::UserName: schema_ = username_; break;
        case TQdDefaultSchema::DatabaseName: schema_ = database_; break;
        case TQdDefaultSchema::DatabaseFileName: schema_ = ExtractFileName(database_); break;
        case TQdDefaultSchema::None: break;
    }
    // For example, a UserName kind with user "scott" gets schema "scott" flagged as default. An
    // empty derived value leaves the flag false.
    schemaIsDefault_ = !schema_.empty();
}

std::string TQdDbConnectionInfo::GetConnectionString() const {
    // Kind and port are written as decimal numbers, and the password goes in as stored.
    return SavedLineText({{"aDbType", std::to_string(static_cast<int>(dbType_))},
                          {"aServer", server_},
                          {"aDatabase", database_},
                          {"aUsername", username_},
                          {"aPassword", password_},
                          {"aPort", std::to_string(port_)}});
}

void TQdDbConnectionInfo::Assign(const TQdDbConnectionInfo& source) {
    // Everything is built from `source` before anything here changes, so a failure
    // leaves this description as it was, and assigning a description to itself works.
    std::shared_ptr<TSQLConnector> sqlConnection;
    if (source.sqlConnection_) {
        sqlConnection = std::make_shared<TSQLConnector>();
        sqlConnection->HostName = source.sqlConnection_->HostName;
        sqlConnection->ConnectorType = source.sqlConnection_->ConnectorType;
        sqlConnection->DatabaseName = source.sqlConnection_->DatabaseName;
        sqlConnection->UserName = source.sqlConnection_->UserName;
        sqlConnection->Password = source.sqlConnection_->Password;
        // Only a Port line is built, taken from source's port_, so other Params lines of source
        // are not carried over.
        sqlConnection->Params.Add("Port=" + std::to_string(source.port_));
    }
    std::shared_ptr<TZConnection> zeosConnection;
    if (source.zeosConnection_) {
        zeosConnection = std::make_shared<TZConnection>();
        // The Zeos object is built from source's fields rather than from source's Zeos object, so
        // properties and library location are not copied.
        zeosConnection->HostName = source.server_;
        zeosConnection->User = source.username_;
        zeosConnection->Password = source.password_;
        zeosConnection->Protocol = GetZeosProtocol(source.dbType_);
        zeosConnection->Port = source.port_;
        zeosConnection->Database = source.ZeosDatabase();
    }

    database_ = source.database_;
    dbEngineType_ = source.dbEngineType_;
    dbType_ = source.dbType_;
    server_ = source.server_;
    username_ = source.username_;
    password_ = source.password_;
    port_ = source.port_;
    schema_ = source.schema_;
    schemaIsDefault_ = source.schemaIsDefault_;
    webServiceUrl_ = source.webServiceUrl_;
    webServiceToken_ = source.webServiceToken_;
    // When source has no driver object of a kind, this description keeps its own object with its
    // older settings.
    if (sqlConnection) sqlConnection_ = std::move(sqlConnection);
    if (zeosConnection) zeosConnection_ = std::move(zeosConnection);
}

// This depends only on the kind's entry in the server-kind table.
bool TQdDbConnectionInfo::ThroughWebService() const { return ServerKindOf(dbType_).connection.throughWebService; }

std::string TQdDbConnectionInfo::ZeosDatabase() const {
    switch (ServerKindOf(dbType_).engines.zeosDatabase) {
        case TQdZeosDatabase::InBrackets: return textscan::Quoted(database_, textscan::kBrackets);
        // For Oracle, the database field serves as the service name inside a full connect
        // descriptor.
        case TQdZeosDatabase::OracleDescriptor: return GetOracleDescriptor(server_, database_, port_);
        case TQdZeosDatabase::AsGiven: break;
    }
    return database_;
}

void TQdDbConnectionInfo::FailWithoutDriverObjects(const char* operation) const {
    // The message names the operation, e.g. "Cannot commit: ...".
    throw EDatabaseError(std::string("Cannot ") + operation + ": the connection description has no driver objects");
}

std::string GetOracleDescriptor(const TQdDbConnectionInfo& info) {
    // The overload reads the description's current fields, not the Zeos object's database.
    return GetOracleDescriptor(info.Server(), info.Database(), info.Port());
}
