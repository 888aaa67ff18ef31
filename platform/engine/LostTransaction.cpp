/*
 * Refuses a commit whose transaction went with a native connection the server ended.
 */
#include "engine/LostTransaction.h"

#include "data/Errors.h"

namespace engine {

void LostTransaction::CheckBeforeCommit(const drivers::Connection* current) const {
    // A closed connection outside autocommit counts as lost even before it has been replaced.
    const bool endedNow = current && !current->IsOpen() && !current->AutoCommit();
    if (lost_ || endedNow)
        throw EDatabaseError("The connection to the server was lost during the transaction: none of its work "
                             "was committed");
}

}  // namespace engine
