#pragma once
#include <memory>
#include <set>
#include <string>

#include "data/DataSet.h"
#include "data/StringList.h"
#include "engine/DataSetLinks.h"
#include "engine/DriverDataSet.h"
#include "engine/LostTransaction.h"
#include "engine/SameObject.h"

// The engine shown to the user as "SQLDB": a connector chosen by its connector type
// name, an explicit transaction that commits retaining, and a loader that points the
// engine at another client library.
//
// Statements run inside a transaction that begins with the first statement after Open,
// a commit or a rollback (the native connection's auto-commit is off), unless the
// transaction's Options hold stoUseImplicit: then every statement commits on its own.
// A statement sent while the connector is closed opens it first.

class TSQLConnector;

enum TSQLTransactionOption { stoUseImplicit };

class TSQLTransaction {
public:
    explicit TSQLTransaction(TSQLConnector& connector) : connector_(connector) {}
    // Commits the work; the transaction stays usable (the next statement starts anew).
    void CommitRetaining();
    void Commit();
    // Ends the transaction, undoing its work.
    void Rollback();
    bool Active() const;
    // stoUseImplicit: statements run outside an explicit transaction (auto-commit).
    std::set<TSQLTransactionOption> Options;

private:
    TSQLConnector& connector_;
};

class TSQLDBLibraryLoader {
public:
    std::string LibraryName;
    std::string ConnectionType;  // the connector type the library is for
    bool Enabled = false;
};

class TSQLConnector {
public:
    TSQLConnector();
    ~TSQLConnector();

    // "MSSQLServer", "Oracle", "MySQL 5.6", "SQLite3", "Firebird", "PostgreSQL"; an
    // unknown or empty type fails at Open with a message naming it.
    std::string ConnectorType;
    std::string HostName;
    std::string UserName;
    std::string Password;
    std::string DatabaseName;
    TStringList Params;  // "Port=5432" and driver properties as name=value lines

    TSQLTransaction& Transaction() { return *transaction_; }
    TSQLDBLibraryLoader& Loader() { return *loader_; }

    bool Connected() const;
    void Open();
    // Closes the connection; with `force` its open datasets are closed too.
    void Close(bool force = true);
    void ExecuteDirect(const std::string& sql);

    // The live native connection, opened when it is not yet, in the commit mode the
    // transaction's Options ask for.
    drivers::Connection& Native();
    // What the native connection says, asked without opening it (see drivers::Connection).
    bool RollbackTakesBackRows() const { return !native_ || native_->RollbackTakesBackRows(); }

    // Raises when the transaction a commit would end was lost with the connection
    // (engine::LostTransaction); a rollback gives the lost work up.
    void CheckTransactionKept() const { lostTransaction_.CheckBeforeCommit(native_.get()); }
    void ForgetLostTransaction();

    // The queries working on this connector, so that closing it releases what they
    // prepared on the native connection first.
    void AttachDataSet(TDriverDataSet& dataSet) { dataSets_.Add(dataSet); }
    void DetachDataSet(TDriverDataSet& dataSet) { dataSets_.Remove(dataSet); }

private:
    drivers::ConnectParams BuildConnectParams() const;

    TDataSetLinks dataSets_;
    std::unique_ptr<TSQLTransaction> transaction_;
    std::unique_ptr<TSQLDBLibraryLoader> loader_;
    std::unique_ptr<drivers::Connection> native_;
    engine::LostTransaction lostTransaction_;
};

// A query of the SQLDB engine. Rows are fetched whole on Open; inserted rows are cached
// by Post and sent by ApplyUpdates as prepared statements (fetched rows are never
// changed or deleted through it).
class TSQLQuery : public TDriverDataSet {
public:
    TSQLQuery();
    ~TSQLQuery() override;
    void SetDatabase(std::weak_ptr<TSQLConnector> connector);
    std::shared_ptr<TSQLConnector> Database() const { return connector_.lock(); }
    // Database() == connector, without taking a reference: asked for every field access.
    bool UsesDatabase(const std::shared_ptr<TSQLConnector>& connector) const {
        return engine::SameObject(connector_, connector);
    }

    TStringList SQL;
    int PacketRecords = -1;
    int MaxIndexesCount = 100;

    void ExecSQL();
    void ApplyUpdates();
    // ApplyUpdates followed by CommitRetaining of the connection's transaction, with the
    // commit sent together with the last row where the server allows.
    void ApplyUpdatesAndCommitRetaining();
    int64_t RowsAffected() const;

protected:
    drivers::Connection& NativeConnection() override;
    std::string SqlText() const override { return SQL.Text(); }

private:
    std::weak_ptr<TSQLConnector> connector_;
    int64_t rowsAffected_ = 0;
};
