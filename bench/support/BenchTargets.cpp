/*
 * Turns a kind name into a BenchTarget. MakeTarget first creates a new empty database or file
 * through the test-server helpers, then hands its name or path to ReachTarget, which only
 * describes an existing one. ReachTarget picks ServerTarget, which copies host, port and login
 * from the test server's settings, or FileTarget, which keeps just the path. DescribeTarget then
 * copies a target into a connection description for the chosen engine.
 */
#include "BenchTargets.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "QdDbConnectionInfo.h"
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

BenchTarget FileTarget(const char* label, TQdDatabaseType kind, std::string path) {
    BenchTarget target;
    target.label = label;
    target.kind = kind;
    // Embedded Firebird is the one file target given a user; SQLite keeps user and password empty.
    if (kind == dtFirebirdd) target.user = "SYSDBA";
    target.database = std::move(path);
    return target;
}

}  // namespace

void DescribeTarget(TQdDbConnectionInfo& info, const BenchTarget& target, TQdDatabaseEngineType engine) {
    info.SetDbType(target.kind);
    info.SetDbEngineType(engine);
    info.SetServer(target.host);
    // File targets have port 0, which leaves the description's port as it was.
    if (target.port > 0) info.SetPort(target.port);
    info.SetUsername(target.user);
    info.SetPassword(target.password);
    info.SetDatabase(target.database);
}

BenchTarget ReachTarget(const std::string& name, const std::string& database) {
    if (name == "postgresql") return ServerTarget("PostgreSQL", dtPostgreSql, testsupport::PostgreSql(), database);
    if (name == "mariadb") return ServerTarget("MariaDB", dtMySql, testsupport::MariaDb(), database);
    if (name == "firebird") return ServerTarget("Firebird", dtFirebirdd, testsupport::Firebird(), database);
    if (name == "firebird-embedded") return FileTarget("Firebird embedded", dtFirebirdd, database);
    if (name == "sqlite") return FileTarget("SQLite", dtSQLite, database);
    // Names match exactly; any other, such as "Sqlite", raises with the name quoted.
    throw std::runtime_error("unknown kind \"" + name + "\"");
}

BenchTarget MakeTarget(const std::string& name, const std::string& scratchFolder, const std::string& prefix) {
    if (name == "postgresql") return ReachTarget(name, testsupport::NewPostgreSqlDatabase(prefix));
    if (name == "mariadb") return ReachTarget(name, testsupport::NewMariaDbDatabase(prefix));
    if (name == "firebird") return ReachTarget(name, testsupport::NewFirebirdDatabase(prefix));
    if (name == "firebird-embedded")
        return ReachTarget(name, testsupport::NewFirebirdEmbeddedDatabase(prefix, scratchFolder));
    if (name == "sqlite") {
        // With scratchFolder "/tmp/run" and prefix "windowsrc" this gives "/tmp/run/windowsrc.db";
        // a file already at that path is removed so the database starts empty.
        const std::string path = (std::filesystem::path(scratchFolder) / (prefix + ".db")).string();
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary).close();  // the product opens, never creates
        return ReachTarget(name, path);
    }
    throw std::runtime_error("unknown kind \"" + name + "\"");
}
