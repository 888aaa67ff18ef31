/*
 * Builds connection descriptions for the test servers and runs setup statements through them. The
 * descriptions are never connected when returned. RunOnServer makes one description with the
 * default SQLdb engine and passes each statement to ExecuteSql in turn, so a statement that throws
 * stops the ones after it.
 */
#include "ServerDescriptions.h"

#include "QdCatalog.h"

namespace testsupport {

std::unique_ptr<TQdDbConnectionInfo> DescribeServer(TQdDatabaseType kind, const ServerSettings& server,
                                                    const std::string& database, TQdDatabaseEngineType engine) {
    auto info = std::make_unique<TQdDbConnectionInfo>(true);
    info->SetDbType(kind);
    info->SetDbEngineType(engine);
    info->SetServer(server.host);
    info->SetPort(server.port);
    info->SetUsername(server.user);
    info->SetPassword(server.password);
    info->SetDatabase(database);
    return info;
}

// One description serves every statement. Each ExecuteSql call commits its own statement, so
// statements that already ran stay on the server even if a later one fails.
void RunOnServer(TQdDatabaseType kind, const ServerSettings& server, const std::string& database,
                 const std::vector<std::string>& statements) {
    const auto info = DescribeServer(kind, server, database);
    for (const std::string& statement : statements) ExecuteSql(statement, *info);
}

}  // namespace testsupport
