/*
 * Owns one Firebird transaction handle, where zero means none, so Commit, Rollback and Abandon do
 * nothing without one. Start begins a read-committed transaction from the fixed parameter block
 * below. Commit and Rollback raise on failure, while Abandon, run by the destructor and move
 * assignment, rolls back quietly.
 */
#include "FirebirdTransaction.h"

#include <utility>

#include "FirebirdError.h"

namespace drivers::firebird {

namespace {
const char kReadCommittedTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_wait};
}  // namespace

Transaction::Transaction(Transaction&& other) noexcept : api_(other.api_), handle_(std::exchange(other.handle_, 0)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        // The transaction this object held is rolled back before it takes over the other's, so
        // none is left open.
        Abandon();
        api_ = other.api_;
        handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
}

Transaction::~Transaction() { Abandon(); }

void Transaction::Start(const Api& api, isc_db_handle* db) {
    api_ = &api;
    Status status;
    api.start_transaction(status.vector, &handle_, 1, db, static_cast<int>(sizeof kReadCommittedTpb),
                          kReadCommittedTpb);
    Check(api, status);
}

void Transaction::Commit() {
    if (!handle_) return;
    Status status;
    api_->commit_transaction(status.vector, &handle_);
    Check(*api_, status);
}

void Transaction::Rollback() {
    if (!handle_) return;
    Status status;
    api_->rollback_transaction(status.vector, &handle_);
    Check(*api_, status);
}

void Transaction::Abandon() noexcept {
    if (!handle_) return;
    Status status;
    api_->rollback_transaction(status.vector, &handle_);
    // Cleared even when the rollback failed, so the destructor does not try again.
    handle_ = 0;
}

}  // namespace drivers::firebird
