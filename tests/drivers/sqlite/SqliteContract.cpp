#include <deque>

#include "../contract/DriverContract.h"
#include "SqliteTestFiles.h"

namespace drivercontract {
namespace {

std::unique_ptr<drivers::Connection> OpenNewFile() {
    // The files stay until the program ends: a connection must not outlive its file.
    static std::deque<TempDatabase> files;
    return files.emplace_back().Connect();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, DriverContract, ::testing::Values(Kind{"Sqlite", OpenNewFile}), KindName);

}  // namespace drivercontract
