#include "QdImportTransaction.h"

#include <utility>

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

// A plain identifier, so that every server kind takes it unquoted.
const char kRowSavepoint[] = "tabulon_import_row";

}  // namespace

TQdImportTransaction::TQdImportTransaction(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery,
                                           bool sendWhileReading)
    : dataset_(destinationQuery.GetDataset()),
      serverRows_(destinationQuery.SetBatchesInserts(true) ? &destinationQuery : nullptr),
      sendWhileReading_(sendWhileReading) {
    if (dataset_) setAsideAfterPost_ = std::move(dataset_->AfterPost);
    if (destination.DbEngineType() == deSqlDB) {
        const std::shared_ptr<TSQLConnector>& connector = destination.SqlConnection();
        if (connector && connector->Transaction().Options.erase(stoUseImplicit) > 0) implicitConnector_ = connector;
    } else if (destination.DbEngineType() == deZeos) {
        const std::shared_ptr<TZConnection>& connection = destination.ZeosConnection();
        if (connection && connection->AutoCommit()) {
            connection->SetAutoCommit(false);
            autoCommitConnection_ = connection;
        }
    }
}

TQdImportTransaction::~TQdImportTransaction() {
    if (serverRows_) {
        try {
            // Rows still in flight are the run's business; only the connection is needed back.
            if (sendWhileReading_) serverRows_->CollectBatchedInserts();
        } catch (...) {
        }
        serverRows_->SetBatchesInserts(false);
    }
    if (dataset_) dataset_->AfterPost = std::move(setAsideAfterPost_);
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

void TQdImportTransaction::StartSendingRows(size_t posted) {
    if (!serverRows_)
        sentOutcomes_.assign(posted, nullptr);  // stored as they were posted
    else if (sendWhileReading_)
        serverRows_->StartSendingBatchedInserts(kRowSavepoint);
    else
        sentOutcomes_ = serverRows_->SendBatchedInserts(kRowSavepoint);
}

std::vector<std::exception_ptr> TQdImportTransaction::CollectSentRows() {
    if (serverRows_ && sendWhileReading_) return serverRows_->CollectBatchedInserts();
    return std::exchange(sentOutcomes_, {});
}

void TQdImportTransaction::DropUnsentRows() {
    if (serverRows_) serverRows_->DropBatchedInserts();
}
