/*
 * Loads the SQLite client library at run time and fills an Api with the addresses of the functions
 * the driver calls. LoadApi picks the library name. LoadOnce, with OpenClientLibrary, opens the
 * library and runs ResolveAll, so later calls for the same name reuse the loaded Api. Sessions and
 * statements call SQLite through the returned reference.
 */
#include "drivers/sqlite/SqliteApi.h"

#include "drivers/ClientLibrary.h"

namespace drivers::sqlite {

const char* DefaultLibraryName() {
#ifdef _WIN32
    return "sqlite3.dll";
#else
    return "libsqlite3.so.0";
#endif
}

namespace {

// Required functions go through Resolve. The four column-metadata ones use ResolveOptional,
// because only SQLITE_ENABLE_COLUMN_METADATA builds export them, and DescribeColumns checks them
// for null before use.
std::unique_ptr<Api> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<Api>();
    const sys::DynamicLibrary& lib = *library;
    lib.Resolve(api->open_v2, "sqlite3_open_v2");
    lib.Resolve(api->close_v2, "sqlite3_close_v2");
    lib.Resolve(api->errmsg, "sqlite3_errmsg");
    lib.Resolve(api->errstr, "sqlite3_errstr");
    lib.Resolve(api->extended_errcode, "sqlite3_extended_errcode");
    lib.Resolve(api->extended_result_codes, "sqlite3_extended_result_codes");
    lib.Resolve(api->busy_timeout, "sqlite3_busy_timeout");
    lib.Resolve(api->get_autocommit, "sqlite3_get_autocommit");
    lib.Resolve(api->changes, "sqlite3_changes");
    lib.Resolve(api->total_changes, "sqlite3_total_changes");
    lib.Resolve(api->prepare_v2, "sqlite3_prepare_v2");
    lib.Resolve(api->step, "sqlite3_step");
    lib.Resolve(api->reset, "sqlite3_reset");
    lib.Resolve(api->next_stmt, "sqlite3_next_stmt");
    lib.Resolve(api->finalize, "sqlite3_finalize");
    lib.Resolve(api->clear_bindings, "sqlite3_clear_bindings");
    lib.Resolve(api->stmt_readonly, "sqlite3_stmt_readonly");
    lib.Resolve(api->bind_parameter_count, "sqlite3_bind_parameter_count");
    lib.Resolve(api->bind_null, "sqlite3_bind_null");
    lib.Resolve(api->bind_int64, "sqlite3_bind_int64");
    lib.Resolve(api->bind_double, "sqlite3_bind_double");
    lib.Resolve(api->bind_text64, "sqlite3_bind_text64");
    lib.Resolve(api->bind_blob64, "sqlite3_bind_blob64");
    lib.Resolve(api->column_count, "sqlite3_column_count");
    lib.Resolve(api->column_name, "sqlite3_column_name");
    lib.Resolve(api->column_decltype, "sqlite3_column_decltype");
    lib.Resolve(api->column_type, "sqlite3_column_type");
    lib.Resolve(api->column_int64, "sqlite3_column_int64");
    lib.Resolve(api->column_double, "sqlite3_column_double");
    lib.Resolve(api->column_text, "sqlite3_column_text");
    lib.Resolve(api->column_blob, "sqlite3_column_blob");
    lib.Resolve(api->column_bytes, "sqlite3_column_bytes");
    lib.ResolveOptional(api->column_database_name, "sqlite3_column_database_name");
    lib.ResolveOptional(api->column_table_name, "sqlite3_column_table_name");
    lib.ResolveOptional(api->column_origin_name, "sqlite3_column_origin_name");
    lib.ResolveOptional(api->table_column_metadata, "sqlite3_table_column_metadata");
    // The library moves into the Api last, so it stays loaded for as long as the Api holding its
    // function addresses exists.
    api->library = std::move(library);
    return api;
}

}  // namespace

const Api& LoadApi(const std::string& path) {
    // An empty path becomes the platform default, and that resolved name is the key given to
    // LoadOnce. As a result, "" and the default name spelled out share one load.
    const std::string name = path.empty() ? DefaultLibraryName() : path;
    return LoadOnce<Api>(name, [&] { return OpenClientLibrary(name, "SQLite", ResolveAll); });
}

}  // namespace drivers::sqlite
