#pragma once
#include <ibase.h>

#include <memory>
#include <string>

#include "sys/DynamicLibrary.h"

// The fbclient entry points the driver uses, resolved once per library path for the
// life of the process (handles of one library stay valid while any connection lives).
namespace drivers::firebird {

struct Api {
    std::unique_ptr<sys::DynamicLibrary> library;

    decltype(&::isc_attach_database) attach_database;
    decltype(&::isc_detach_database) detach_database;
    decltype(&::isc_start_transaction) start_transaction;
    decltype(&::isc_commit_transaction) commit_transaction;
    decltype(&::isc_rollback_transaction) rollback_transaction;
    decltype(&::isc_dsql_allocate_statement) dsql_allocate_statement;
    decltype(&::isc_dsql_prepare) dsql_prepare;
    decltype(&::isc_dsql_describe) dsql_describe;
    decltype(&::isc_dsql_describe_bind) dsql_describe_bind;
    decltype(&::isc_dsql_execute) dsql_execute;
    decltype(&::isc_dsql_execute2) dsql_execute2;
    decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate;
    decltype(&::isc_dsql_fetch) dsql_fetch;
    decltype(&::isc_dsql_free_statement) dsql_free_statement;
    decltype(&::isc_dsql_sql_info) dsql_sql_info;
    decltype(&::isc_create_blob2) create_blob2;
    decltype(&::isc_open_blob2) open_blob2;
    decltype(&::isc_get_segment) get_segment;
    decltype(&::isc_put_segment) put_segment;
    decltype(&::isc_close_blob) close_blob;
    decltype(&::isc_cancel_blob) cancel_blob;
    decltype(&::fb_interpret) interpret;
    decltype(&::isc_sqlcode) sqlcode;
};

// The client library's name on this platform.
const char* DefaultLibraryName();

// The entry points of the library at `libraryPath` (empty: the default name). Raises
// sys::LibraryLoadError naming Firebird and the library when it cannot be loaded.
const Api& LoadApi(const std::string& libraryPath);

}  // namespace drivers::firebird
