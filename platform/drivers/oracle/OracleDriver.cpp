#include "OracleDriver.h"

#include "OracleConnection.h"

namespace drivers::oracle {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<OracleConnection>(); }

}  // namespace drivers::oracle
