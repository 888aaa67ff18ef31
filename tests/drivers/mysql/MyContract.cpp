/*
 * Supplies the MariaDB flavour of the shared driver contract: one Kind value tells the contract
 * suites how to make a connection and a fresh database, which error text and code the server gives
 * for each failure, and which SQL builds integer sequences from the server's seq_1_to_N tables.
 * Both contract suites are instantiated with that single Kind and named through KindName.
 */
#include "../RefusedPort.h"
#include "../contract/DriverContract.h"
#include "MyTestSupport.h"

namespace drivercontract {
namespace {

// Three opens expected to fail, each with a message fragment and the server's error code. All
// start from the same parameters and change one thing: the port, the password, or the database
// name.
std::vector<RefusedOpen> RefusedOpens() {
    drivers::ConnectParams refused = mytest::Params("");
    refused.port = drivertest::RefusedPort();
    drivers::ConnectParams wrongPassword = mytest::Params("");
    wrongPassword.password += "-wrong";
    return {
        {"a port nothing listens on", refused, {"Can't connect to server on '127.0.0.1'"}, "2002"},
        {"a wrong password", wrongPassword, {"Access denied for user"}, "1045"},
        {"a missing database",
         mytest::Params("no_such_database_here"),
         {"Unknown database 'no_such_database_here'"},
         "1049"},
    };
}

// integersUpTo(3), for example, gives "SELECT CAST(seq AS SIGNED) AS g FROM seq_1_to_3", so rows
// 1, 2, 3 arrive in one signed column g.
const Kind kMariaDb{
    .name = "MariaDb",
    .create = [] { return mytest::Server::CreateConnection(); },
    .newDatabase = [] { return mytest::Params(mytest::Server::NewDatabase()); },
    .refusedOpens = RefusedOpens,
    // Without backslash escapes a backslash is an ordinary character of a text literal.
    .otherSessionModes = {"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"},
    .integersUpTo = [](int count) { return "SELECT CAST(seq AS SIGNED) AS g FROM seq_1_to_" + std::to_string(count); },
    // the subquery of row 5000 alone gives two rows
    .failsAtRow5000 = "SELECT seq, IF(seq = 5000, (SELECT seq UNION SELECT seq + 1), seq) FROM seq_1_to_10000",
    .failureAtRow5000 = {"Subquery returns more than 1 row", "1242"},
    .syntaxError = {"You have an error in your SQL syntax", "1064"},
    .missingTable = {"no_such_table' doesn't exist", "1146"},
    .duplicateKey = {"Duplicate entry '", "1062"},
    .missingSavepoint = {"does not exist", "1305"},
    .countsRowsRead = true,
};

}  // namespace

// Both suites share kMariaDb, so every contract case runs under the prefix MariaDb.
INSTANTIATE_TEST_SUITE_P(MariaDb, DriverContract, ::testing::Values(kMariaDb), KindName);
INSTANTIATE_TEST_SUITE_P(MariaDb, ConnectionContract, ::testing::Values(kMariaDb), KindName);

}  // namespace drivercontract
