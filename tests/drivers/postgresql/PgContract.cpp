#include "../contract/DriverContract.h"
#include "PgTestSupport.h"

namespace drivercontract {
namespace {

std::unique_ptr<drivers::Connection> OpenNewDatabase() { return pgtest::Open(pgtest::Server::NewDatabase()); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(PostgreSql, DriverContract, ::testing::Values(Kind{"PostgreSql", OpenNewDatabase}), KindName);

}  // namespace drivercontract
