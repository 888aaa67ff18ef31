#pragma once
#include <string>
#include <vector>

#include "PgHandles.h"

namespace drivers::postgresql {

// One execution of a prepared statement: its name and bound values.
struct PgPreparedCall {
    const char* name = nullptr;
    int count = 0;
    const char* const* values = nullptr;
    const int* lengths = nullptr;
    const int* formats = nullptr;
};

// Sends several commands in one round trip (libpq's pipeline mode) and gives each one's
// result in order. The server runs them in order and skips all after the first that
// fails, which then has no result of its own (a null entry).
class PgPipeline {
public:
    PgPipeline(const PgApi& api, PGconn* conn);
    ~PgPipeline();
    PgPipeline(const PgPipeline&) = delete;
    PgPipeline& operator=(const PgPipeline&) = delete;

    void Send(const std::string& sql);
    void Send(const PgPreparedCall& call);
    // Sends everything and waits for the results; the first failure is left to the
    // caller, who knows which command it belongs to.
    std::vector<PgResultPtr> Run();

private:
    void Check(int sent);

    const PgApi& api_;
    PGconn* conn_;
    int commands_ = 0;
    bool open_ = false;
};

}  // namespace drivers::postgresql
