#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "QdDatabaseTypes.h"

class TSQLConnector;
class TStringList;
class TZConnection;

// Everything the user entered for one side of a transfer, and, when made with its
// create-connections flag, the driver objects of both access engines: an SQLdb
// connector (which owns its transaction and client-library loader) and a Zeos
// connection. Setters keep the fields and the driver objects in step.
//
// Queries hold the driver objects only weakly and look them up here before each use,
// because a rollback recovery and Assign replace them with new ones.
class TQdDbConnectionInfo {
public:
    explicit TQdDbConnectionInfo(bool createConnections = false);
    ~TQdDbConnectionInfo();
    TQdDbConnectionInfo(const TQdDbConnectionInfo&) = delete;
    TQdDbConnectionInfo& operator=(const TQdDbConnectionInfo&) = delete;

    // Makes new driver objects of both engines; the Zeos connection with AutoCommit off.
    void CreateConnections();
    bool HasConnections() const { return sqlConnection_ && zeosConnection_; }

    // "ID" and an identifier made of what tells this connection apart from others.
    std::string Identifier() const;

    TQdDatabaseType DbType() const { return dbType_; }
    void SetDbType(TQdDatabaseType value);
    // The kind's work goes to the web-service client, not to an access engine.
    bool ThroughWebService() const;
    const std::string& Server() const { return server_; }
    void SetServer(const std::string& value);
    const std::string& Database() const { return database_; }
    void SetDatabase(const std::string& value);
    const std::string& Username() const { return username_; }
    void SetUsername(const std::string& value);
    const std::string& Password() const { return password_; }
    void SetPassword(const std::string& value);
    int32_t Port() const { return port_; }
    void SetPort(int32_t value);
    TQdDatabaseEngineType DbEngineType() const { return dbEngineType_; }
    void SetDbEngineType(TQdDatabaseEngineType value);

    // Null when the description has none.
    const std::shared_ptr<TSQLConnector>& SqlConnection() const { return sqlConnection_; }
    const std::shared_ptr<TZConnection>& ZeosConnection() const { return zeosConnection_; }

    // Never true on a description made without the flag, even when Assign gave it
    // driver objects that are connected.
    bool Connected() const;

    // The chosen engine's own extra-property list (connector Params or Zeos
    // Properties), live; null for other engines or without driver objects.
    TStringList* Properties() const;
    void SetProperties(const TStringList& lines);

    // A schema set here is the caller's choice and stays; one that SetDefaultSchema filled
    // in follows the description: it is dropped when the kind or the database changes, so
    // that the next Open fills in the one that belongs to them.
    const std::string& Schema() const { return schema_; }
    void SetSchema(const std::string& value);
    bool SchemaIsDefault() const { return schemaIsDefault_; }
    const std::string& LibraryLocation() const { return libraryLocation_; }
    // A path naming no existing file switches the alternative client library off.
    void SetLibraryLocation(const std::string& value);
    const std::string& WebServiceURL() const { return webServiceUrl_; }
    void SetWebServiceURL(const std::string& value);
    const std::string& WebServiceToken() const { return webServiceToken_; }
    void SetWebServiceToken(const std::string& value);
    // The kind the web service reports for its database, as the service writes it.
    const std::string& WebServiceDbType() const { return webServiceDbType_; }
    void SetWebServiceDbType(const std::string& value);

    // Applies every field to the drivers and connects with the chosen engine.
    void Open();
    void Close();
    // SQLdb commits retaining (the transaction stays open); Zeos commits only when its
    // AutoCommit is off.
    void Commit();
    // Never reports a failure of the rollback itself: the driver objects are then
    // rebuilt (and reconnected when they were connected). A failure to reconnect
    // propagates, leaving new unconnected driver objects.
    void Rollback();
    // Whether Rollback would take back every row written since the last commit: false
    // where some went into a table that keeps them whatever (one without transactions).
    bool RollbackTakesBackRows() const;
    // Runs `sql` on the chosen engine; nothing is committed after it.
    void ExecuteDirect(const std::string& sql);

    void ApplyConnectionParams();
    // Fills in the kind's default schema when none is set.
    void SetDefaultSchema();

    // The text a recent-connections line stores: "aDbType=...;aServer=...;aDatabase=...;
    // aUsername=...;aPassword=...;aPort=...;", values as they are unless one holds ";"
    // (then encoded, QdSavedLine.h).
    std::string GetConnectionString() const;

    // Copies the connection fields (not the library location, the web-service
    // database type or the create-connections flag) and gives this description new
    // driver objects wherever `source` has them.
    void Assign(const TQdDbConnectionInfo& source);

private:
    // The database as the Zeos connection is given it.
    std::string ZeosDatabase() const;
    void RecoverFromFailedRollback(bool wasConnected);
    [[noreturn]] void FailWithoutDriverObjects(const char* operation) const;
    void DropDefaultSchema();

    std::string database_;
    TQdDatabaseEngineType dbEngineType_ = deSqlDB;
    TQdDatabaseType dbType_ = dtMsSql;
    std::string password_;
    int32_t port_ = 0;
    std::string schema_;
    bool schemaIsDefault_ = false;
    std::string server_;
    std::string username_;
    std::string libraryLocation_;
    std::shared_ptr<TSQLConnector> sqlConnection_;
    std::string webServiceDbType_;
    std::string webServiceToken_;
    std::string webServiceUrl_;
    std::shared_ptr<TZConnection> zeosConnection_;
    const bool createConnections_;
};

// The Oracle connect descriptor of the description's server, database (the service
// name) and port.
std::string GetOracleDescriptor(const TQdDbConnectionInfo& info);
