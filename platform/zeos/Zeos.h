#pragma once
#include <memory>
#include <string>

#include "data/DataSet.h"
#include "data/StringList.h"
#include "engine/DataSetLinks.h"
#include "engine/DriverDataSet.h"
#include "engine/LostTransaction.h"
#include "engine/SameObject.h"

// The engine shown to the user as "Zeos": a connection chosen by its protocol name,
// committing each statement itself unless AutoCommit is switched off. With it off, a
// transaction begins with the first statement after Connect, Commit or Rollback. A
// statement sent while the connection is closed connects first.

class TZConnection {
public:
    TZConnection();
    ~TZConnection();

    // "mssql", "oracle", "mysql", "sqlite-3", "firebirdd-2.5" (also "firebird-1.5"),
    // "postgresql-9"; an unknown or empty protocol fails at Connect naming it.
    std::string Protocol;
    std::string HostName;
    int Port = 0;
    std::string Database;
    std::string User;
    std::string Password;
    std::string LibraryLocation;  // empty: the client library's default name
    TStringList Properties;       // driver properties as name=value lines

    bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool on);

    bool Connected() const;
    void Connect();
    void Disconnect();
    void Commit();
    void Rollback();
    void ExecuteDirect(const std::string& sql);

    // The live native connection, connected when it is not yet.
    drivers::Connection& Native();
    // What the native connection says, asked without connecting (see drivers::Connection).
    bool RollbackTakesBackRows() const { return !native_ || native_->RollbackTakesBackRows(); }

    // The queries working on this connection, so that disconnecting releases what they
    // prepared on the native connection first.
    void AttachDataSet(TDriverDataSet& dataSet) { dataSets_.Add(dataSet); }
    void DetachDataSet(TDriverDataSet& dataSet) { dataSets_.Remove(dataSet); }

private:
    void CloseNative(bool closeDataSets);

    TDataSetLinks dataSets_;
    bool autoCommit_ = true;
    std::unique_ptr<drivers::Connection> native_;
    engine::LostTransaction lostTransaction_;
};

class TZQuery : public TDriverDataSet {
public:
    TZQuery();
    ~TZQuery() override;
    void SetConnection(std::weak_ptr<TZConnection> connection);
    std::shared_ptr<TZConnection> Connection() const { return connection_.lock(); }
    // Connection() == connection, without taking a reference: asked for every field access.
    bool UsesConnection(const std::shared_ptr<TZConnection>& connection) const {
        return engine::SameObject(connection_, connection);
    }

    TStringList SQL;

    void ExecSQL();
    // Post has sent every row already; nothing waits.
    void ApplyUpdates() {}
    // Post of a row that is committed right after: both go to the server together.
    void PostAndCommit() { TDriverDataSet::PostAndCommit(); }
    int64_t RowsAffected() const;

protected:
    drivers::Connection& NativeConnection() override;
    std::string SqlText() const override { return SQL.Text(); }

private:
    std::weak_ptr<TZConnection> connection_;
    int64_t rowsAffected_ = 0;
};
