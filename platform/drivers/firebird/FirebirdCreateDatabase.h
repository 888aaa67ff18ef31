#pragma once
#include <string>
#include <vector>

// The CREATE DATABASE statement a connection runs instead of attaching when it is given
// one (the "CreateNewDatabase" property).
namespace drivers::firebird {

struct CreateDatabaseText {
    std::string statement;  // to execute, its file name reaching the connection's server
    // The PASSWORD literal's value and its text as written (quotes doubled), to keep
    // out of messages.
    std::vector<std::string> secrets;
};

// `statement` with its file name prefixed by `serverPrefix` ("host/port:") unless the
// name already says where the file is; without a prefix it is left as it stands.
CreateDatabaseText PrepareCreateDatabase(const std::string& statement, const std::string& serverPrefix);

}  // namespace drivers::firebird
