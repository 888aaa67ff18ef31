/*
 * Loads MariaDB Connector/C at run time and fills a MyApi table with its entry points. LoadMyApi
 * picks the file name and hands LoadOnce a factory that opens it through OpenClientLibrary with
 * ResolveAll as the step that fills the table. ResolveAll resolves the functions, initialises the
 * library and only then gives the table the library handle, so a returned table owns its library.
 */
#include "MyApi.h"

#include "drivers/ClientLibrary.h"

namespace drivers::mysql {

namespace {

std::unique_ptr<MyApi> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<MyApi>();
    const sys::DynamicLibrary& lib = *library;
    lib.Resolve(api->mysql_server_init, "mysql_server_init");
    lib.Resolve(api->mysql_init, "mysql_init");
    lib.Resolve(api->mysql_options, "mysql_options");
    lib.Resolve(api->mysql_real_connect, "mysql_real_connect");
    lib.Resolve(api->mysql_close, "mysql_close");
    lib.Resolve(api->mysql_error, "mysql_error");
    lib.Resolve(api->mysql_errno, "mysql_errno");
    lib.Resolve(api->mysql_sqlstate, "mysql_sqlstate");
    lib.Resolve(api->mariadb_get_infov, "mariadb_get_infov");
    lib.Resolve(api->mysql_real_query, "mysql_real_query");
    lib.Resolve(api->mysql_store_result, "mysql_store_result");
    lib.Resolve(api->mysql_use_result, "mysql_use_result");
    lib.Resolve(api->mysql_next_result, "mysql_next_result");
    lib.Resolve(api->mysql_field_count, "mysql_field_count");
    lib.Resolve(api->mysql_affected_rows, "mysql_affected_rows");
    lib.Resolve(api->mysql_real_escape_string, "mysql_real_escape_string");
    lib.Resolve(api->mysql_num_fields, "mysql_num_fields");
    lib.Resolve(api->mysql_fetch_fields, "mysql_fetch_fields");
    lib.Resolve(api->mysql_fetch_row, "mysql_fetch_row");
    lib.Resolve(api->mysql_fetch_lengths, "mysql_fetch_lengths");
    lib.Resolve(api->mysql_free_result, "mysql_free_result");
    lib.Resolve(api->mysql_stmt_init, "mysql_stmt_init");
    lib.Resolve(api->mysql_stmt_prepare, "mysql_stmt_prepare");
    lib.Resolve(api->mysql_stmt_param_count, "mysql_stmt_param_count");
    lib.Resolve(api->mysql_stmt_bind_param, "mysql_stmt_bind_param");
    lib.Resolve(api->mysql_stmt_execute, "mysql_stmt_execute");
    lib.Resolve(api->mysql_stmt_affected_rows, "mysql_stmt_affected_rows");
    lib.Resolve(api->mysql_stmt_field_count, "mysql_stmt_field_count");
    lib.Resolve(api->mysql_stmt_store_result, "mysql_stmt_store_result");
    lib.Resolve(api->mysql_stmt_free_result, "mysql_stmt_free_result");
    lib.Resolve(api->mysql_stmt_close, "mysql_stmt_close");
    lib.Resolve(api->mysql_stmt_error, "mysql_stmt_error");
    lib.Resolve(api->mysql_stmt_errno, "mysql_stmt_errno");
    lib.Resolve(api->mysql_stmt_sqlstate, "mysql_stmt_sqlstate");
    // The only entry point resolved with ResolveOptional, so its absence does not stop the load;
    // the field starts as nullptr in MyApi.
    lib.ResolveOptional(api->mariadb_get_charset_by_nr, "mariadb_get_charset_by_nr");
    // mysql_init initialises the library on first use, but not thread-safely: do it here,
    // under the loader's lock.
    if (api->mysql_server_init(0, nullptr, nullptr) != 0)
        throw sys::LibraryLoadError("library \"" + lib.Path() + "\" failed to initialise");
    // The handle moves last because `lib` refers into `library` and is used for every call above,
    // including the error's path.
    api->library = std::move(library);
    return api;
}

}  // namespace

const char* DefaultMyLibraryName() {
#ifdef _WIN32
    return "libmariadb.dll";
#else
    return "libmariadb.so.3";
#endif
}

const MyApi& LoadMyApi(const std::string& path) {
    // An empty path selects the platform's default file name; any other path is used as given.
    const std::string name = path.empty() ? DefaultMyLibraryName() : path;
    // The same name is given to LoadOnce and to OpenClientLibrary, and the factory captures it by
    // reference for the length of this call.
    return LoadOnce<MyApi>(name, [&] { return OpenClientLibrary(name, "MySQL/MariaDB", ResolveAll); });
}

}  // namespace drivers::mysql
