/*
 * Plugs PostgreSQL into the shared contract suites. kPostgreSql says how to create a connection
 * and a fresh database, and which opens must be refused. It also gives the SQL texts, and the
 * server messages with their SQLSTATE codes, that the contract tests expect from this server.
 * DriverContract and ConnectionContract are both instantiated with it.
 */
#include "../RefusedPort.h"
#include "../contract/DriverContract.h"
#include "PgTestSupport.h"

namespace drivercontract {
namespace {

// Three opens that must fail, each with text its error must contain: a port with no listener, the
// right password with a suffix appended, and a database name that does not exist.
std::vector<RefusedOpen> RefusedOpens() {
    const std::string database = testsupport::PostgreSql().database;
    drivers::ConnectParams refused = pgtest::Params(database);
    refused.port = drivertest::RefusedPort();
    drivers::ConnectParams wrongPassword = pgtest::Params(database);
    wrongPassword.password += "-wrong";
    return {
        {"a port nothing listens on", refused, {"Connection refused"}, ""},
        {"a wrong password", wrongPassword, {"password authentication failed"}, ""},
        {"a missing database",
         pgtest::Params("no_such_database_here"),
         {"database \"no_such_database_here\" does not exist"},
         ""},
    };
}

// Each expected failure pairs a message fragment with its SQLSTATE. The row-5000 query divides by
// zero only when g reaches 5000, after 4999 good rows, so its error arrives in the middle of the
// result.
const Kind kPostgreSql{
    .name = "PostgreSql",
    .create = [] { return pgtest::Server::CreateConnection(); },
    .newDatabase = [] { return pgtest::Params(pgtest::Server::NewDatabase()); },
    .refusedOpens = RefusedOpens,
    .integersUpTo = [](int count) { return "SELECT g FROM generate_series(1, " + std::to_string(count) + ") g"; },
    .failsAtRow5000 = "SELECT g, 100 / (5000 - g) FROM generate_series(1, 10000) g",
    .failureAtRow5000 = {"division by zero", "22012"},
    .syntaxError = {"syntax error at or near \"SELEC\"", "42601"},
    .missingTable = {"\"no_such_table\" does not exist", "42P01"},
    .duplicateKey = {"duplicate key value violates unique constraint", "23505"},
    .missingSavepoint = {"savepoint \"row\" does not exist", "3B001"},
    .abortedTransactionCode = "25P02",
    // the server runs a text of several statements as one transaction
    .failingTextUndoesItsEarlierStatements = true,
    .countsRowsRead = true,
};

}  // namespace

// KindName supplies the instance's name suffix from the Kind.
INSTANTIATE_TEST_SUITE_P(PostgreSql, DriverContract, ::testing::Values(kPostgreSql), KindName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, ConnectionContract, ::testing::Values(kPostgreSql), KindName);

}  // namespace drivercontract
