/*
 * Runs a batch of commands in libpq pipeline mode: the constructor enters the mode, each Send
 * queues one command and counts it, and Run adds a sync point, reads the results into one slot per
 * command and leaves the mode. The destructor leaves the mode only if Run has not, for example
 * after a Send threw.
 */
#include "PgPipeline.h"

#include "PgError.h"

namespace drivers::postgresql {

PgPipeline::PgPipeline(const PgApi& api, PGconn* conn) : api_(api), conn_(conn) {
    Check(api_.PQenterPipelineMode(conn_));
    // Set only once entering has succeeded, so the destructor never exits a mode that was never
    // entered.
    open_ = true;
}

PgPipeline::~PgPipeline() {
    if (open_) api_.PQexitPipelineMode(conn_);
}

void PgPipeline::Check(int sent) {
    if (!sent) throw MakePgError(api_, conn_, nullptr);
}

void PgPipeline::Send(const std::string& sql) {
    Check(api_.PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    ++commands_;
}

void PgPipeline::Send(const PgPreparedCall& call) {
    Check(api_.PQsendQueryPrepared(conn_, call.name, call.count, call.values, call.lengths, call.formats, 0));
    ++commands_;
}

std::vector<PgResultPtr> PgPipeline::Run() {
    if (commands_ == 0) {
        open_ = false;
        if (!api_.PQexitPipelineMode(conn_)) throw MakePgError(api_, conn_, nullptr);
        return {};
    }
    Check(api_.PQpipelineSync(conn_));
    std::vector<PgResultPtr> results;
    results.reserve(commands_);
    // One null slot per command; the slots of commands the server skipped stay null.
    for (int i = 0; i < commands_; ++i) results.push_back(OwnResult(api_, nullptr));

    // Each command's results end with a null; the sync point ends the pipeline. A lost
    // connection gives nulls from then on, so the count of nulls bounds the wait.
    int command = 0;
    for (int nulls = 0; nulls <= commands_;) {
        PGresult* raw = api_.PQgetResult(conn_);
        if (!raw) {
            ++nulls;
            ++command;
            if (api_.PQstatus(conn_) != CONNECTION_OK) break;
            continue;
        }
        const ExecStatusType status = api_.PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC) {
            api_.PQclear(raw);
            break;
        }
        // Only the first result of each command is kept, so a failed command keeps its error
        // result and an aborted one stays null.
        if (status != PGRES_PIPELINE_ABORTED && command < commands_ && !results[command])
            results[command] = OwnResult(api_, raw);
        else
            api_.PQclear(raw);
    }
    // Cleared before exiting, so that if this exit throws, the destructor does not try again.
    open_ = false;
    if (!api_.PQexitPipelineMode(conn_)) throw MakePgError(api_, conn_, nullptr);
    return results;
}

}  // namespace drivers::postgresql
