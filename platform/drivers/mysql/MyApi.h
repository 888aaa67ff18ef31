#pragma once
#include <mysql.h>

#include <memory>
#include <string>

#include "sys/DynamicLibrary.h"

// MariaDB Connector/C is loaded at run time, never linked: the program starts without
// it and the user may point it at another copy. Its header is used for the types only.
namespace drivers::mysql {

struct MyApi {
    std::unique_ptr<sys::DynamicLibrary> library;

    decltype(&::mysql_server_init) mysql_server_init;
    decltype(&::mysql_init) mysql_init;
    decltype(&::mysql_options) mysql_options;
    decltype(&::mysql_real_connect) mysql_real_connect;
    decltype(&::mysql_close) mysql_close;
    decltype(&::mysql_error) mysql_error;
    decltype(&::mysql_errno) mysql_errno;
    decltype(&::mysql_sqlstate) mysql_sqlstate;
    // the status flags of the server's last reply: whether a transaction is open
    decltype(&::mariadb_get_infov) mariadb_get_infov;

    decltype(&::mysql_real_query) mysql_real_query;
    decltype(&::mysql_store_result) mysql_store_result;
    decltype(&::mysql_use_result) mysql_use_result;
    decltype(&::mysql_next_result) mysql_next_result;
    decltype(&::mysql_field_count) mysql_field_count;
    decltype(&::mysql_affected_rows) mysql_affected_rows;
    // escapes as the server reads it in the session's current sql_mode
    decltype(&::mysql_real_escape_string) mysql_real_escape_string;
    decltype(&::mysql_num_fields) mysql_num_fields;
    decltype(&::mysql_fetch_fields) mysql_fetch_fields;
    decltype(&::mysql_fetch_row) mysql_fetch_row;
    decltype(&::mysql_fetch_lengths) mysql_fetch_lengths;
    decltype(&::mysql_free_result) mysql_free_result;

    decltype(&::mysql_stmt_init) mysql_stmt_init;
    decltype(&::mysql_stmt_prepare) mysql_stmt_prepare;
    decltype(&::mysql_stmt_param_count) mysql_stmt_param_count;
    decltype(&::mysql_stmt_bind_param) mysql_stmt_bind_param;
    decltype(&::mysql_stmt_execute) mysql_stmt_execute;
    decltype(&::mysql_stmt_affected_rows) mysql_stmt_affected_rows;
    decltype(&::mysql_stmt_field_count) mysql_stmt_field_count;
    decltype(&::mysql_stmt_store_result) mysql_stmt_store_result;
    decltype(&::mysql_stmt_free_result) mysql_stmt_free_result;
    decltype(&::mysql_stmt_close) mysql_stmt_close;
    decltype(&::mysql_stmt_error) mysql_stmt_error;
    decltype(&::mysql_stmt_errno) mysql_stmt_errno;
    decltype(&::mysql_stmt_sqlstate) mysql_stmt_sqlstate;

    // Connector/C only; without it every non-binary character set counts 4 bytes a character.
    decltype(&::mariadb_get_charset_by_nr) mariadb_get_charset_by_nr = nullptr;
};

// "libmariadb.so.3" on Linux, "libmariadb.dll" on Windows.
const char* DefaultMyLibraryName();

// The entry points of the client library at `path` (empty: the default name), loaded
// and initialised once per process and kept until it ends. Raises sys::LibraryLoadError
// naming MySQL/MariaDB and the library.
const MyApi& LoadMyApi(const std::string& path);

}  // namespace drivers::mysql
