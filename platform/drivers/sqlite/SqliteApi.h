#pragma once
#include <memory>
#include <string>

#include <sqlite3.h>

#include "sys/DynamicLibrary.h"

namespace drivers::sqlite {

// The entry points of libsqlite3 this driver calls. Optional ones are null when the
// library was built without them.
struct Api {
    std::unique_ptr<sys::DynamicLibrary> library;

    decltype(::sqlite3_open_v2)* open_v2 = nullptr;
    decltype(::sqlite3_close_v2)* close_v2 = nullptr;
    decltype(::sqlite3_errmsg)* errmsg = nullptr;
    decltype(::sqlite3_errstr)* errstr = nullptr;
    decltype(::sqlite3_extended_errcode)* extended_errcode = nullptr;
    decltype(::sqlite3_extended_result_codes)* extended_result_codes = nullptr;
    decltype(::sqlite3_busy_timeout)* busy_timeout = nullptr;
    decltype(::sqlite3_get_autocommit)* get_autocommit = nullptr;
    decltype(::sqlite3_changes)* changes = nullptr;
    decltype(::sqlite3_total_changes)* total_changes = nullptr;

    decltype(::sqlite3_prepare_v2)* prepare_v2 = nullptr;
    decltype(::sqlite3_step)* step = nullptr;
    decltype(::sqlite3_reset)* reset = nullptr;
    decltype(::sqlite3_next_stmt)* next_stmt = nullptr;
    decltype(::sqlite3_finalize)* finalize = nullptr;
    decltype(::sqlite3_clear_bindings)* clear_bindings = nullptr;
    decltype(::sqlite3_stmt_readonly)* stmt_readonly = nullptr;
    decltype(::sqlite3_bind_parameter_count)* bind_parameter_count = nullptr;
    decltype(::sqlite3_bind_null)* bind_null = nullptr;
    decltype(::sqlite3_bind_int64)* bind_int64 = nullptr;
    decltype(::sqlite3_bind_double)* bind_double = nullptr;
    decltype(::sqlite3_bind_text64)* bind_text64 = nullptr;
    decltype(::sqlite3_bind_blob64)* bind_blob64 = nullptr;

    decltype(::sqlite3_column_count)* column_count = nullptr;
    decltype(::sqlite3_column_name)* column_name = nullptr;
    decltype(::sqlite3_column_decltype)* column_decltype = nullptr;
    decltype(::sqlite3_column_type)* column_type = nullptr;
    decltype(::sqlite3_column_int64)* column_int64 = nullptr;
    decltype(::sqlite3_column_double)* column_double = nullptr;
    decltype(::sqlite3_column_text)* column_text = nullptr;
    decltype(::sqlite3_column_blob)* column_blob = nullptr;
    decltype(::sqlite3_column_bytes)* column_bytes = nullptr;

    // Column origins and table column facts (SQLITE_ENABLE_COLUMN_METADATA builds).
    decltype(::sqlite3_column_database_name)* column_database_name = nullptr;
    decltype(::sqlite3_column_table_name)* column_table_name = nullptr;
    decltype(::sqlite3_column_origin_name)* column_origin_name = nullptr;
    decltype(::sqlite3_table_column_metadata)* table_column_metadata = nullptr;
};

// "libsqlite3.so.0" / "sqlite3.dll".
const char* DefaultLibraryName();

// The entry points of the library at `path` (empty: the default name), loaded once per
// path for the process. Raises sys::LibraryLoadError naming SQLite and the library.
const Api& LoadApi(const std::string& path);

}  // namespace drivers::sqlite
