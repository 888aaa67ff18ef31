#include "../contract/DriverContract.h"
#include "MyTestSupport.h"

namespace drivercontract {
namespace {

std::unique_ptr<drivers::Connection> OpenNewDatabase() { return mytest::Open(mytest::Server::NewDatabase()); }

}  // namespace

// Without backslash escapes a backslash is an ordinary character of a text literal.
INSTANTIATE_TEST_SUITE_P(
    MariaDb, DriverContract,
    ::testing::Values(Kind{
        "MariaDb", OpenNewDatabase, {"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"}}),
    KindName);

}  // namespace drivercontract
