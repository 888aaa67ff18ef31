#pragma once
#include <memory>

#include "MyApi.h"

// Owning handles for client-library objects; the deleter keeps the entry points that free them.
namespace drivers::mysql {

struct MyResultDeleter {
    const MyApi* api = nullptr;
    void operator()(MYSQL_RES* result) const { api->mysql_free_result(result); }
};
using MyResultPtr = std::unique_ptr<MYSQL_RES, MyResultDeleter>;

struct MyConnDeleter {
    const MyApi* api = nullptr;
    void operator()(MYSQL* conn) const { api->mysql_close(conn); }
};
using MyConnPtr = std::unique_ptr<MYSQL, MyConnDeleter>;

// Closing a statement after its connection is safe: closing the connection detaches
// its statements.
struct MyStmtDeleter {
    const MyApi* api = nullptr;
    void operator()(MYSQL_STMT* stmt) const { api->mysql_stmt_close(stmt); }
};
using MyStmtPtr = std::unique_ptr<MYSQL_STMT, MyStmtDeleter>;

}  // namespace drivers::mysql
