#include "BenchCases.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TestServers.h"

namespace {

BenchTarget ServerTarget(const char* label, TQdDatabaseType kind, const testsupport::ServerSettings& server,
                         std::string database) {
    BenchTarget target;
    target.label = label;
    target.kind = kind;
    target.host = server.host;
    target.port = server.port;
    target.user = server.user;
    target.password = server.password;
    target.database = std::move(database);
    return target;
}

}  // namespace

const std::vector<std::string>& BenchKindNames() {
    static const std::vector<std::string> names = {"postgresql", "mariadb", "sqlite", "firebird",
                                                   "firebird-embedded"};
    return names;
}

BenchTarget MakeTarget(const std::string& name, const std::string& scratchFolder) {
    if (name == "postgresql")
        return ServerTarget("PostgreSQL", dtPostgreSql, testsupport::PostgreSql(),
                            testsupport::NewPostgreSqlDatabase("bench"));
    if (name == "mariadb")
        return ServerTarget("MariaDB", dtMySql, testsupport::MariaDb(), testsupport::NewMariaDbDatabase("bench"));
    if (name == "firebird")
        return ServerTarget("Firebird", dtFirebirdd, testsupport::Firebird(),
                            testsupport::NewFirebirdDatabase("bench"));
    if (name == "firebird-embedded") {
        BenchTarget target;
        target.label = "Firebird embedded";
        target.kind = dtFirebirdd;
        target.user = "SYSDBA";
        target.database = testsupport::NewFirebirdEmbeddedDatabase("bench");
        return target;
    }
    if (name == "sqlite") {
        BenchTarget target;
        target.label = "SQLite";
        target.kind = dtSQLite;
        target.database = (std::filesystem::path(scratchFolder) / "bench.db").string();
        std::filesystem::remove(target.database);
        std::ofstream(target.database, std::ios::binary).close();  // the product opens, never creates
        return target;
    }
    throw std::runtime_error("unknown kind \"" + name + "\"");
}
