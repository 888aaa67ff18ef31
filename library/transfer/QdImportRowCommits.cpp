/*
 * Commits each posted row on its own while the next source row is read. The constructor switches
 * on the query's batched inserts, keeping the query as serverRows_ only when that succeeds, and
 * sets the dataset's AfterPost handler aside; the destructor undoes both. CommitRowWhileReading
 * starts the commit, reads, finishes it and then commits the connection, with Send turning each
 * step's exception into a returned exception_ptr.
 */
#include "QdImportRowCommits.h"

#include <utility>

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"

TQdImportRowCommits::TQdImportRowCommits(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery,
                                         bool readWhileSending)
    : destination_(destination),
      dataset_(destinationQuery.GetDataset()),
      serverRows_(destinationQuery.SetBatchesInserts(true) ? &destinationQuery : nullptr),
      readWhileSending_(readWhileSending) {
    if (dataset_) setAsideAfterPost_ = std::move(dataset_->AfterPost);
}

TQdImportRowCommits::~TQdImportRowCommits() {
    if (serverRows_) serverRows_->SetBatchesInserts(false);
    if (dataset_) dataset_->AfterPost = std::move(setAsideAfterPost_);
}

std::exception_ptr TQdImportRowCommits::CommitRowWhileReading(const std::function<void()>& readNext,
                                                              std::exception_ptr& readFailure) {
    // When starting fails, finishing and the connection commit are skipped, but readNext still
    // runs, once, at one of its two points.
    std::exception_ptr outcome = Send([this] { serverRows_->StartCommittingBatchedInserts(); });
    const auto read = [&] {
        try {
            readNext();
        } catch (...) {
            readFailure = std::current_exception();
        }
    };
    // Reading here overlaps the server's work; otherwise it waits until after Commit, since the
    // source reads on the destination's connection.
    if (readWhileSending_) read();
    if (!outcome) outcome = Send([this] { serverRows_->FinishCommittingBatchedInserts(); });
    // The row's own commit has ended its transaction: this one sends nothing more, but fails
    // as a commit does when the transaction went with a lost connection.
    if (!outcome) {
        try {
            destination_.Commit();
        } catch (...) {
            outcome = std::current_exception();
        }
    }
    if (!readWhileSending_) read();
    return outcome;
}

std::exception_ptr TQdImportRowCommits::Send(const std::function<void()>& step) {
    if (!serverRows_) return nullptr;  // stored as it was posted
    try {
        step();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
