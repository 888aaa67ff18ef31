#include "QdImportTransaction.h"

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

// A plain identifier, so that every server kind takes it unquoted.
const char kRowSavepoint[] = "tabulon_import_row";

// SQLdb keeps a posted row until ApplyUpdates; sending it here makes a refusal by the
// server the failure of that row's post. Zeos has sent it already.
void SendPostedRow(TDataSet& dataset)
{
    if (auto* sqlQuery = dynamic_cast<TSQLQuery*>(&dataset))
        sqlQuery->ApplyUpdates();
}

}  // namespace

TQdImportTransaction::TQdImportTransaction(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery)
    : destination_(destination), dataset_(destinationQuery.GetDataset())
{
    if (dataset_) {
        setAsideAfterPost_ = std::move(dataset_->AfterPost);
        dataset_->AfterPost = SendPostedRow;
    }
    if (destination_.DbEngineType() == deSqlDB) {
        const std::shared_ptr<TSQLConnector>& connector = destination_.SqlConnection();
        if (connector && connector->Transaction().Options.erase(stoUseImplicit) > 0)
            implicitConnector_ = connector;
    } else if (destination_.DbEngineType() == deZeos) {
        const std::shared_ptr<TZConnection>& connection = destination_.ZeosConnection();
        if (connection && connection->AutoCommit()) {
            connection->SetAutoCommit(false);
            autoCommitConnection_ = connection;
        }
    }
}

TQdImportTransaction::~TQdImportTransaction()
{
    if (dataset_)
        dataset_->AfterPost = std::move(setAsideAfterPost_);
    if (const std::shared_ptr<TSQLConnector> connector = implicitConnector_.lock())
        connector->Transaction().Options.insert(stoUseImplicit);
    if (const std::shared_ptr<TZConnection> connection = autoCommitConnection_.lock()) {
        try {
            connection->SetAutoCommit(true);
        } catch (...) {
            // The run has committed or rolled back already: nothing is left to commit,
            // and a connection that fails here fails again at its next use.
        }
    }
}

drivers::Connection* TQdImportTransaction::Native() const
{
    switch (destination_.DbEngineType()) {
    case deSqlDB:
        return destination_.SqlConnection() ? &destination_.SqlConnection()->Native() : nullptr;
    case deZeos:
        return destination_.ZeosConnection() ? &destination_.ZeosConnection()->Native() : nullptr;
    default:
        return nullptr;
    }
}

void TQdImportTransaction::BeginRow()
{
    if (drivers::Connection* native = Native())
        native->Savepoint(kRowSavepoint);
}

void TQdImportTransaction::KeepRow()
{
    if (drivers::Connection* native = Native())
        native->ReleaseSavepoint(kRowSavepoint);
}

void TQdImportTransaction::UndoRow()
{
    if (drivers::Connection* native = Native()) {
        native->RollbackToSavepoint(kRowSavepoint);
        // Left in place, every undone row would nest the next savepoint one level deeper.
        native->ReleaseSavepoint(kRowSavepoint);
    }
}
