#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "TestServers.h"

namespace testsupport {

// A description of `database` on a test server, with driver objects, not connected.
std::unique_ptr<TQdDbConnectionInfo> DescribeServer(TQdDatabaseType kind, const ServerSettings& server,
                                                    const std::string& database,
                                                    TQdDatabaseEngineType engine = deSqlDB);

// Runs each statement through the SQLdb engine on a connection of its own and commits it.
void RunOnServer(TQdDatabaseType kind, const ServerSettings& server, const std::string& database,
                 const std::vector<std::string>& statements);

// The access engines that catalogue tests run on.
struct EngineCase {
    const char* name;
    TQdDatabaseEngineType engine;
};
inline const EngineCase kEngineCases[] = {{"SqlDb", deSqlDB}, {"Zeos", deZeos}};
inline void PrintTo(const EngineCase& engine, std::ostream* out) { *out << engine.name; }

}  // namespace testsupport
