/*
 * Runs the shared driver and connection contract suites against the FreeTDS driver. Refused opens
 * come from a closed port and from a scripted endpoint that rejects one database, so no real SQL
 * Server is needed. Each case lists fragments the error text must contain and the expected code.
 */
#include "../RefusedPort.h"
#include "../contract/DriverContract.h"
#include "FreeTdsDriver.h"
#include "ScriptedTdsServer.h"

namespace drivercontract {
namespace {

// SQL Server's answer to a missing database; every other request succeeds.
const tdsscript::ScriptedTdsServer& Server() {
    // A function-local static, so a single endpoint starts on first use and serves every case.
    static const tdsscript::ScriptedTdsServer server([](const tdsscript::Request& request) {
        // Only this exact batch text receives error 911 followed by Done(0x02); any other request
        // gets a bare Done.
        if (request == "SQL USE [no_such_database_here]")
            return tdsscript::Error(911, 16,
                                    "Database 'no_such_database_here' does not exist. Make sure that the "
                                    "name is entered correctly.") +
                   tdsscript::Done(0x02);
        return tdsscript::Done(0x10, 0);
    });
    return server;
}

drivers::ConnectParams Params(int port, const std::string& database) {
    drivers::ConnectParams params;
    params.host = "127.0.0.1";
    params.port = port;
    params.user = "sa";
    params.password = "secret";
    params.database = database;
    return params;
}

std::vector<RefusedOpen> RefusedOpens() {
    return {
        {"a port nothing listens on",
         Params(drivertest::RefusedPort(), ""),
         {"Unable to connect", "Connection refused"},
         "20009"},
        {"a missing database",
         Params(Server().Port(), "no_such_database_here"),
         {"Database 'no_such_database_here' does not exist"},
         "911"},
    };
}

const Kind kSqlServer{
    .name = "SqlServer",
    .create = [] { return drivers::freetds::CreateConnection(); },
    .refusedOpens = RefusedOpens,
    .cannotRunStatements = "no SQL Server runs here, and the scripted endpoint holds no tables or rows: it answers "
                           "with its script, which the driver's own tests check",
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(SqlServer, DriverContract, ::testing::Values(kSqlServer), KindName);
INSTANTIATE_TEST_SUITE_P(SqlServer, ConnectionContract, ::testing::Values(kSqlServer), KindName);

}  // namespace drivercontract
