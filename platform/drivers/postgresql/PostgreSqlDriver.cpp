#include "PostgreSqlDriver.h"

#include "PgConnection.h"

namespace drivers::postgresql {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<PgConnection>(); }

}  // namespace drivers::postgresql
