#include <algorithm>

#include "PgError.h"
#include "PgSession.h"
#include "PgStatementText.h"

namespace drivers::postgresql {

namespace {

// The answers of a round wait unread on the socket until it ends, and the server stops
// sending once that is full: a round is kept well below it.
constexpr size_t kMaxRowsPerRound = 256;

bool Refused(const PgApi& api, const PGresult* result) {
    const ExecStatusType status = api.PQresultStatus(result);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

}  // namespace

std::vector<std::exception_ptr> PgSession::RunEachInSavepoint(size_t count,
                                                              const std::function<PgPreparedCall(size_t)>& bind,
                                                              const std::string& savepoint) {
    std::vector<std::exception_ptr> outcomes(count);
    BeginIfNeeded();
    // The server skips what was sent behind a refused execution, so that goes again.
    // Rounds then start from one execution and double, so that a run of refusals costs
    // no more round trips than sending one at a time.
    size_t round = kMaxRowsPerRound;
    for (size_t next = 0; next < count;) {
        const size_t end = std::min(count, next + round);
        std::exception_ptr refusal;
        const size_t stopped = RunSavepointRound(next, end, bind, savepoint, refusal);
        if (!refusal) {
            next = end;
            round = std::min(kMaxRowsPerRound, round * 2);
            continue;
        }
        outcomes[stopped] = refusal;
        next = stopped + 1;
        round = 1;
    }
    return outcomes;
}

size_t PgSession::RunSavepointRound(size_t first, size_t end, const std::function<PgPreparedCall(size_t)>& bind,
                                    const std::string& savepoint, std::exception_ptr& refusal) {
    const std::string setSavepoint = "SAVEPOINT " + QuotedIdentifier(savepoint);
    const std::string releaseSavepoint = "RELEASE SAVEPOINT " + QuotedIdentifier(savepoint);
    PGconn* conn = Live();
    std::vector<std::string> deferred;
    deferred.swap(deferred_);

    size_t bound = first;
    std::vector<PgResultPtr> results;
    {
        PgPipeline pipeline(api_, conn);
        for (const std::string& sql : deferred) pipeline.Send(sql);
        for (; bound < end; ++bound) {
            PgPreparedCall call;
            try {
                call = bind(bound);
            } catch (const std::exception&) {
                // refused before it was sent: the ones before it go now
                refusal = std::current_exception();
                break;
            }
            pipeline.Send(setSavepoint);
            pipeline.Send(call);
            pipeline.Send(releaseSavepoint);
        }
        results = pipeline.Run();
    }

    size_t at = 0;
    for (; at < deferred.size(); ++at) Check(results[at].release());
    for (size_t row = first; row < bound; ++row, at += 3) {
        Check(results[at].release());
        const PGresult* execution = results[at + 1].get();
        if (execution && Refused(api_, execution)) {
            refusal = std::make_exception_ptr(MakePgError(api_, conn, execution));
            // set by this round, and its release was skipped with the rest of the round
            liveSavepoint_ = savepoint;
            RollbackToSavepoint(savepoint);
            ReleaseSavepoint(savepoint);
            return row;
        }
        // no answer at all: the connection was lost
        Check(results[at + 1].release());
        Check(results[at + 2].release());
    }
    return bound;
}

}  // namespace drivers::postgresql
