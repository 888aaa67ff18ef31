#include "FirebirdResult.h"

namespace drivers::firebird {

CursorResult::CursorResult(std::unique_ptr<Statement> statement, Transaction own)
    : statement_(std::move(statement)), own_(std::move(own)) {
    statement_->Owner().Adopt(this);
}

CursorResult::~CursorResult() {
    if (!released_) {
        statement_->Owner().Disown(this);
        // A statement commits on its own in auto-commit mode, read to the end or not.
        try {
            Finish();
        } catch (const DriverError&) {
            // A destructor cannot report; the transaction is rolled back as it goes.
        }
    }
}

void CursorResult::ReleaseHandles() noexcept {
    released_ = true;
    own_.Abandon();
}

isc_tr_handle* CursorResult::CurrentTransaction() {
    return own_.Active() ? own_.Handle() : statement_->Owner().ExplicitTransaction().Handle();
}

bool CursorResult::Next(std::vector<TVariant>& row) {
    if (finished_) return false;
    if (released_) throw DriverError("The Firebird connection was closed before all rows were read");
    if (statement_->Fetch()) {
        statement_->ReadRow(CurrentTransaction(), row);
        return true;
    }
    Finish();
    return false;
}

void CursorResult::Finish() {
    if (finished_) return;
    finished_ = true;
    statement_->CloseCursor();
    own_.Commit();
}

bool FetchedResult::Next(std::vector<TVariant>& row) {
    if (next_ >= rows_.size()) return false;
    row = std::move(rows_[next_++]);
    return true;
}

}  // namespace drivers::firebird
