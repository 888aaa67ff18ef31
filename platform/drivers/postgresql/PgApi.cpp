/*
 * Opens libpq and fills a PgApi with its entry points, looked up by name. ResolveAll resolves the
 * required functions with Resolve. It resolves the six pipeline and single-row functions with
 * ResolveOptional; those fields start as nullptr, and HasPipelines tests them. After resolving, it
 * moves the library into the PgApi so the pointers and the code they point into share one owner.
 * LoadPgApi picks the library name and goes through LoadOnce keyed by that name, so later calls
 * with the same name reuse the first PgApi.
 */
#include "PgApi.h"

#include "drivers/ClientLibrary.h"

namespace drivers::postgresql {

namespace {

// Takes ownership of the opened library. Every pointer is resolved before the library is moved
// into `api->library`, so the returned PgApi owns the library its pointers point into.
std::unique_ptr<PgApi> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<PgApi>();
    const sys::DynamicLibrary& lib = *library;
    lib.Resolve(api->PQconnectdbParams, "PQconnectdbParams");
    lib.Resolve(api->PQconndefaults, "PQconndefaults");
    lib.Resolve(api->PQconninfoFree, "PQconninfoFree");
    lib.Resolve(api->PQstatus, "PQstatus");
    lib.Resolve(api->PQerrorMessage, "PQerrorMessage");
    lib.Resolve(api->PQfinish, "PQfinish");
    lib.Resolve(api->PQsetNoticeProcessor, "PQsetNoticeProcessor");
    lib.Resolve(api->PQtransactionStatus, "PQtransactionStatus");
    lib.Resolve(api->PQexec, "PQexec");
    lib.Resolve(api->PQexecParams, "PQexecParams");
    lib.Resolve(api->PQsendQuery, "PQsendQuery");
    lib.Resolve(api->PQgetResult, "PQgetResult");
    lib.Resolve(api->PQputCopyData, "PQputCopyData");
    lib.Resolve(api->PQputCopyEnd, "PQputCopyEnd");
    lib.Resolve(api->PQgetCopyData, "PQgetCopyData");
    lib.Resolve(api->PQprepare, "PQprepare");
    lib.Resolve(api->PQdescribePrepared, "PQdescribePrepared");
    lib.Resolve(api->PQexecPrepared, "PQexecPrepared");
    lib.Resolve(api->PQnparams, "PQnparams");
    lib.Resolve(api->PQparamtype, "PQparamtype");
    lib.Resolve(api->PQresultStatus, "PQresultStatus");
    lib.Resolve(api->PQresultErrorMessage, "PQresultErrorMessage");
    lib.Resolve(api->PQresultErrorField, "PQresultErrorField");
    lib.Resolve(api->PQclear, "PQclear");
    lib.Resolve(api->PQcmdStatus, "PQcmdStatus");
    lib.Resolve(api->PQcmdTuples, "PQcmdTuples");
    lib.Resolve(api->PQntuples, "PQntuples");
    lib.Resolve(api->PQnfields, "PQnfields");
    lib.Resolve(api->PQfname, "PQfname");
    lib.Resolve(api->PQftype, "PQftype");
    lib.Resolve(api->PQfmod, "PQfmod");
    lib.Resolve(api->PQftable, "PQftable");
    lib.Resolve(api->PQftablecol, "PQftablecol");
    lib.Resolve(api->PQgetvalue, "PQgetvalue");
    lib.Resolve(api->PQgetlength, "PQgetlength");
    lib.Resolve(api->PQgetisnull, "PQgetisnull");
    lib.Resolve(api->PQunescapeBytea, "PQunescapeBytea");
    lib.Resolve(api->PQfreemem, "PQfreemem");
    // These entry points exist only in newer libpq. The fields they fill are initialised to
    // nullptr, and callers check HasPipelines or test the pointer before using them.
    lib.ResolveOptional(api->PQenterPipelineMode, "PQenterPipelineMode");
    lib.ResolveOptional(api->PQexitPipelineMode, "PQexitPipelineMode");
    lib.ResolveOptional(api->PQpipelineSync, "PQpipelineSync");
    lib.ResolveOptional(api->PQsendQueryParams, "PQsendQueryParams");
    lib.ResolveOptional(api->PQsendQueryPrepared, "PQsendQueryPrepared");
    lib.ResolveOptional(api->PQsetSingleRowMode, "PQsetSingleRowMode");
    api->library = std::move(library);
    return api;
}

}  // namespace

const char* DefaultPgLibraryName() {
#ifdef _WIN32
    return "libpq.dll";
#else
    return "libpq.so.5";
#endif
}

const PgApi& LoadPgApi(const std::string& path) {
    // The resolved name, not the argument, is the LoadOnce key. An empty path therefore shares one
    // load with an explicit default name.
    const std::string name = path.empty() ? DefaultPgLibraryName() : path;
    // The lambda opens and resolves the library. OpenClientLibrary is given "PostgreSQL" to name
    // the server in its errors.
    return LoadOnce<PgApi>(name, [&] { return OpenClientLibrary(name, "PostgreSQL", ResolveAll); });
}

}  // namespace drivers::postgresql
