/*
 * Loads the Firebird client library and fills an Api table with its entry points. LoadApi uses the
 * platform default name when the path is empty and hands that path to LoadOnce. LoadOnce runs the
 * lambda, which opens the library through OpenClientLibrary with ResolveAll as the resolver.
 * ResolveAll looks up each function pointer and then moves the library into the Api, so the
 * pointers and the library handle they came from share one lifetime.
 */
#include "FirebirdApi.h"

#include "drivers/ClientLibrary.h"

namespace drivers::firebird {

namespace {

// Each lookup goes through lib, a reference to the library object itself; moving the unique_ptr
// into api at the end does not move that object, so the reference stays valid for every Resolve.
std::unique_ptr<Api> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<Api>();
    const sys::DynamicLibrary& lib = *library;
    lib.Resolve(api->attach_database, "isc_attach_database");
    lib.Resolve(api->detach_database, "isc_detach_database");
    lib.Resolve(api->start_transaction, "isc_start_transaction");
    lib.Resolve(api->commit_transaction, "isc_commit_transaction");
    lib.Resolve(api->rollback_transaction, "isc_rollback_transaction");
    lib.Resolve(api->dsql_allocate_statement, "isc_dsql_allocate_statement");
    lib.Resolve(api->dsql_prepare, "isc_dsql_prepare");
    lib.Resolve(api->dsql_describe, "isc_dsql_describe");
    lib.Resolve(api->dsql_describe_bind, "isc_dsql_describe_bind");
    lib.Resolve(api->dsql_execute, "isc_dsql_execute");
    lib.Resolve(api->dsql_execute2, "isc_dsql_execute2");
    lib.Resolve(api->dsql_execute_immediate, "isc_dsql_execute_immediate");
    lib.Resolve(api->dsql_fetch, "isc_dsql_fetch");
    lib.Resolve(api->dsql_free_statement, "isc_dsql_free_statement");
    lib.Resolve(api->dsql_sql_info, "isc_dsql_sql_info");
    lib.Resolve(api->create_blob2, "isc_create_blob2");
    lib.Resolve(api->open_blob2, "isc_open_blob2");
    lib.Resolve(api->get_segment, "isc_get_segment");
    lib.Resolve(api->put_segment, "isc_put_segment");
    lib.Resolve(api->close_blob, "isc_close_blob");
    lib.Resolve(api->cancel_blob, "isc_cancel_blob");
    lib.Resolve(api->interpret, "fb_interpret");
    lib.Resolve(api->sqlcode, "isc_sqlcode");
    // Storing the library in the Api keeps it loaded for as long as the function pointers taken
    // from it.
    api->library = std::move(library);
    return api;
}

}  // namespace

// A bare file name, with no directory, is left for the platform loader's search path to find.
const char* DefaultLibraryName() {
#ifdef _WIN32
    return "fbclient.dll";
#else
    return "libfbclient.so.2";
#endif
}

const Api& LoadApi(const std::string& libraryPath) {
    // The same string goes to LoadOnce and to OpenClientLibrary, so an empty argument and the
    // spelled-out default name load the same library.
    const std::string path = libraryPath.empty() ? DefaultLibraryName() : libraryPath;
    return LoadOnce<Api>(path, [&] { return OpenClientLibrary(path, "Firebird", ResolveAll); });
}

}  // namespace drivers::firebird
