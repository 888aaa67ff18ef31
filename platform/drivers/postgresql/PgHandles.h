#pragma once
#include <memory>

#include "PgApi.h"

// Owning handles for libpq objects; the deleter keeps the entry points that free them.
namespace drivers::postgresql {

struct PgResultDeleter {
    const PgApi* api = nullptr;
    void operator()(PGresult* result) const { api->PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

inline PgResultPtr OwnResult(const PgApi& api, PGresult* result) { return PgResultPtr(result, PgResultDeleter{&api}); }

struct PgConnDeleter {
    const PgApi* api = nullptr;
    void operator()(PGconn* conn) const { api->PQfinish(conn); }
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnDeleter>;

}  // namespace drivers::postgresql
