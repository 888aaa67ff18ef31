#include "../contract/DriverContract.h"
#include "FirebirdTestDatabase.h"

namespace drivercontract {
namespace {

std::unique_ptr<drivers::Connection> OpenNewDatabase() {
    return firebirdtest::OpenNewDatabase(firebirdtest::Access::Server, "contract");
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Firebird, DriverContract, ::testing::Values(Kind{"Firebird", OpenNewDatabase}), KindName);

}  // namespace drivercontract
