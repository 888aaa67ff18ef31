#include "MySqlDriver.h"

#include "MyConnection.h"

namespace drivers::mysql {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<MyConnection>(); }

}  // namespace drivers::mysql
