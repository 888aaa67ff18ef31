#include "FirebirdApi.h"

#include <map>
#include <memory>
#include <mutex>

#include "sys/DynamicLibrary.h"

namespace drivers::firebird {

namespace {

struct LoadedLibrary {
    explicit LoadedLibrary(const std::string& path) : library(path) {
        library.Resolve(api.attach_database, "isc_attach_database");
        library.Resolve(api.detach_database, "isc_detach_database");
        library.Resolve(api.start_transaction, "isc_start_transaction");
        library.Resolve(api.commit_transaction, "isc_commit_transaction");
        library.Resolve(api.rollback_transaction, "isc_rollback_transaction");
        library.Resolve(api.dsql_allocate_statement, "isc_dsql_allocate_statement");
        library.Resolve(api.dsql_prepare, "isc_dsql_prepare");
        library.Resolve(api.dsql_describe, "isc_dsql_describe");
        library.Resolve(api.dsql_describe_bind, "isc_dsql_describe_bind");
        library.Resolve(api.dsql_execute, "isc_dsql_execute");
        library.Resolve(api.dsql_execute2, "isc_dsql_execute2");
        library.Resolve(api.dsql_execute_immediate, "isc_dsql_execute_immediate");
        library.Resolve(api.dsql_fetch, "isc_dsql_fetch");
        library.Resolve(api.dsql_free_statement, "isc_dsql_free_statement");
        library.Resolve(api.dsql_sql_info, "isc_dsql_sql_info");
        library.Resolve(api.create_blob2, "isc_create_blob2");
        library.Resolve(api.open_blob2, "isc_open_blob2");
        library.Resolve(api.get_segment, "isc_get_segment");
        library.Resolve(api.put_segment, "isc_put_segment");
        library.Resolve(api.close_blob, "isc_close_blob");
        library.Resolve(api.cancel_blob, "isc_cancel_blob");
        library.Resolve(api.interpret, "fb_interpret");
        library.Resolve(api.sqlcode, "isc_sqlcode");
    }
    sys::DynamicLibrary library;
    Api api{};
};

}  // namespace

const char* DefaultLibraryName() {
#ifdef _WIN32
    return "fbclient.dll";
#else
    return "libfbclient.so.2";
#endif
}

const Api& LoadApi(const std::string& libraryPath) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LoadedLibrary>> loaded;

    const std::string path = libraryPath.empty() ? DefaultLibraryName() : libraryPath;
    std::lock_guard<std::mutex> lock(mutex);
    auto& entry = loaded[path];
    if (!entry) {
        try {
            entry = std::make_unique<LoadedLibrary>(path);
        } catch (const sys::LibraryLoadError& e) {
            loaded.erase(path);
            throw sys::LibraryLoadError("Firebird client library \"" + path + "\" could not be loaded: " + e.what());
        }
    }
    return entry->api;
}

}  // namespace drivers::firebird
