#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "ServerDescriptions.h"
#include "TestServers.h"

// The server kinds that run here, each on both access engines, with a fresh database.
namespace clonertest {

struct ServerCase {
    const char* name;
    TQdDatabaseType kind;
    TQdDatabaseEngineType engine;
};

inline const ServerCase kServerCases[] = {
    {"PostgreSqlSqlDb", dtPostgreSql, deSqlDB}, {"PostgreSqlZeos", dtPostgreSql, deZeos},
    {"MariaDbSqlDb", dtMySql, deSqlDB},         {"MariaDbZeos", dtMySql, deZeos},
    {"FirebirdSqlDb", dtFirebirdd, deSqlDB},    {"FirebirdZeos", dtFirebirdd, deZeos},
};
inline void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

inline const testsupport::ServerSettings& ServerOf(TQdDatabaseType kind) {
    return kind == dtPostgreSql ? testsupport::PostgreSql()
           : kind == dtMySql    ? testsupport::MariaDb()
                                : testsupport::Firebird();
}

// A new empty database of the case's kind (a file path for Firebird).
inline std::string NewDatabase(TQdDatabaseType kind, const std::string& prefix) {
    return kind == dtPostgreSql ? testsupport::NewPostgreSqlDatabase(prefix)
           : kind == dtMySql    ? testsupport::NewMariaDbDatabase(prefix)
                                : testsupport::NewFirebirdDatabase(prefix);
}

// A connected description of a new database of the case's kind.
inline std::unique_ptr<TQdDbConnectionInfo> ConnectNewDatabase(const ServerCase& c, const std::string& prefix) {
    auto info = testsupport::DescribeServer(c.kind, ServerOf(c.kind), NewDatabase(c.kind, prefix), c.engine);
    info->Open();
    return info;
}

}  // namespace clonertest
