#pragma once
#include "drivers/Driver.h"

namespace engine {

// What both engines' connections remember of a native connection that the server ended
// while a transaction was open on it. The engines replace such a connection on its next
// use; the work of the lost transaction went with it, so its commit must fail rather
// than commit only what the new connection did since.
class LostTransaction {
public:
    // `lost` is about to be replaced because it is no longer open.
    void NoteReplaced(const drivers::Connection& lost) {
        if (!lost.AutoCommit()) lost_ = true;
    }
    // Raises EDatabaseError when the transaction a commit would end was lost, whether
    // `current` (may be null) is still that lost connection or its replacement.
    void CheckBeforeCommit(const drivers::Connection* current) const;
    // A rollback or a deliberate disconnect gives the lost work up.
    void Forget() { lost_ = false; }

private:
    bool lost_ = false;
};

}  // namespace engine
