/*
 * Plugs the Firebird driver into the shared DriverContract and ConnectionContract suites through
 * one Kind value. That value supplies the connection factory, a way to get a fresh server
 * database, and the dialect pieces the contract queries need. It also gives, for each expected
 * failure, the message text and the Firebird status code as a decimal string. The refused opens
 * are built when the suite asks for them, and each such call creates its own existing database.
 * Both suites are instantiated with that single value.
 */
#include <ibase.h>

#include "../RefusedPort.h"
#include "../contract/DriverContract.h"
#include "FirebirdTestDatabase.h"
#include "TestServers.h"

namespace drivercontract {
namespace {

using firebirdtest::Access;

// Each entry pairs a description and parameters with text expected in the message and a status
// code. The wrong-password and refused-port cases aim at a database that does exist, so only the
// credential or the port is at fault. The missing path is never created, so the server and the
// embedded engine both fail on I/O.
std::vector<RefusedOpen> RefusedOpens() {
    const std::string existing = testsupport::NewFirebirdDatabase("contract_refused");
    drivers::ConnectParams wrongPassword = firebirdtest::Params(Access::Server, existing);
    // Prefixing makes the password differ from the real one whatever its value, even when that
    // value is empty.
    wrongPassword.password = "not-" + wrongPassword.password;
    drivers::ConnectParams refused = firebirdtest::Params(Access::Server, existing);
    refused.port = drivertest::RefusedPort();
    const std::string missing = firebirdtest::NewDatabasePath(Access::Embedded, "missing");
    return {
        {"a wrong password", wrongPassword, {"password"}, std::to_string(isc_login)},
        {"a port nothing listens on", refused, {"127.0.0.1"}, std::to_string(isc_network_error)},
        {"a missing database on the server",
         firebirdtest::Params(Access::Server, missing),
         {missing},
         std::to_string(isc_io_error)},
        {"a missing embedded database",
         firebirdtest::Params(Access::Embedded, missing),
         {missing},
         std::to_string(isc_io_error)},
    };
}

// Recursion goes 1024 deep at most: thousands times thousands.
std::string IntegersUpTo(int count) {
    // The recursive part stops at x = 999, and crossing d with itself gives a*1000+b from 0 to
    // 999999. The +1 shifts that to 1 to 1000000. For count 5000 the filter keeps a*1000+b from 0
    // to 4999, so g runs from 1 to 5000.
    return "WITH RECURSIVE d(x) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT x + 1 FROM d WHERE x < 999)"
           " SELECT a.x * 1000 + b.x + 1 AS g FROM d a CROSS JOIN d b WHERE a.x * 1000 + b.x < " +
           std::to_string(count) + " ORDER BY 1";
}

// failsAtRow5000 computes 100 / (5000 - g), so rows 1 to 4999 succeed and g = 5000 divides by
// zero. RDB$DATABASE is Firebird's one-row system table, used where a query needs a FROM without a
// real table.
const Kind kFirebird{
    .name = "Firebird",
    .create = [] { return drivers::firebird::CreateConnection(); },
    .newDatabase = [] { return firebirdtest::Params(Access::Server, testsupport::NewFirebirdDatabase("contract")); },
    .refusedOpens = RefusedOpens,
    .fromNoTable = " FROM RDB$DATABASE",
    .integersUpTo = IntegersUpTo,
    .failsAtRow5000 = "SELECT g, 100 / (5000 - g) FROM (" + IntegersUpTo(10000) + ") n",
    .failureAtRow5000 = {"divide by zero", std::to_string(isc_arith_except)},
    .syntaxError = {"Token unknown - line 1, column 1; SELEC", std::to_string(isc_dsql_error)},
    .missingTable = {"NO_SUCH_TABLE", std::to_string(isc_dsql_error)},
    .duplicateKey = {"violation of PRIMARY or UNIQUE KEY constraint", std::to_string(isc_unique_key_violation)},
    .missingSavepoint = {"Unable to find savepoint with name row", std::to_string(isc_invalid_savepoint)},
    .runsSeveralStatements = false,
    .commitEndsOpenResults = true,
};

}  // namespace

// Each suite gets a single instance, named through KindName.
INSTANTIATE_TEST_SUITE_P(Firebird, DriverContract, ::testing::Values(kFirebird), KindName);
INSTANTIATE_TEST_SUITE_P(Firebird, ConnectionContract, ::testing::Values(kFirebird), KindName);

}  // namespace drivercontract
