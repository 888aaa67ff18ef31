/*
 * Gives each test a fresh Firebird database file. NewDatabasePath picks a folder the chosen access
 * can write to and a file name unique to this process and call. Params fills in how to reach that
 * file, and CreateStatement builds the CREATE DATABASE text. OpenNewDatabase passes that text as
 * the CreateNewDatabase property so the file is made while connecting. Rows and Scalar read query
 * results back as TVariant rows.
 */
#include "FirebirdTestDatabase.h"

#include <unistd.h>
#include <atomic>

#include <filesystem>

#include "TestServers.h"

namespace firebirdtest {

namespace {

// Wraps text in single quotes and doubles each quote inside it, so O'Brien becomes 'O''Brien'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

std::string UniqueFileName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    // The process id keeps concurrent test processes apart, and the atomic counter keeps calls
    // within one process apart, e.g. values_fbdrv_1234_0.fdb and then values_fbdrv_1234_1.fdb.
    return prefix + "_fbdrv_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".fdb";
}

}  // namespace

std::string NewDatabasePath(Access access, const std::string& prefix) {
    // The helpers' own new databases name the folders each kind of access may use.
    static const std::filesystem::path embeddedFolder =
        std::filesystem::path(testsupport::NewFirebirdEmbeddedDatabase("fbdrv_folder")).parent_path();
    // The embedded folder is worked out once, from a database the helper creates on first use. The
    // server folder is read on each call from the test server's database path.
    const std::filesystem::path folder = access == Access::Embedded
                                             ? embeddedFolder
                                             : std::filesystem::path(testsupport::Firebird().database).parent_path();
    return (folder / UniqueFileName(prefix)).string();
}

drivers::ConnectParams Params(Access access, const std::string& path) {
    drivers::ConnectParams params;
    params.database = path;
    // Embedded access uses no host, port or password; only the user is set.
    if (access == Access::Embedded) {
        params.user = "SYSDBA";
        return params;
    }
    const testsupport::ServerSettings& server = testsupport::Firebird();
    params.host = server.host;
    params.port = server.port;
    params.user = server.user;
    params.password = server.password;
    return params;
}

std::string CreateStatement(const drivers::ConnectParams& params) {
    std::string statement = "CREATE DATABASE " + Quoted(params.database) + " USER " + Quoted(params.user);
    // With an empty password the PASSWORD clause is left out altogether.
    if (!params.password.empty()) statement += " PASSWORD " + Quoted(params.password);
    return statement + " PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8";
}

std::unique_ptr<drivers::Connection> OpenNewDatabase(Access access, const std::string& prefix) {
    drivers::ConnectParams params = Params(access, NewDatabasePath(access, prefix));
    params.properties.emplace_back("CreateNewDatabase", CreateStatement(params));
    auto connection = drivers::firebird::CreateConnection();
    connection->Open(params);
    return connection;
}

std::vector<std::vector<TVariant>> Rows(drivers::Connection& connection, const std::string& sql) {
    auto result = connection.Execute(sql);
    // Next refills the same row vector each time, and each row is copied into the result until
    // Next returns false.
    std::vector<std::vector<TVariant>> rows;
    std::vector<TVariant> row;
    while (result->Next(row)) rows.push_back(row);
    return rows;
}

TVariant Scalar(drivers::Connection& connection, const std::string& sql) {
    const auto rows = Rows(connection, sql);
    // No rows, several rows or several columns all throw, naming the query.
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("expected one value from: " + sql);
    return rows[0][0];
}

}  // namespace firebirdtest
