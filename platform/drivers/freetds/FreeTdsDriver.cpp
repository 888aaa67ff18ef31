/*
 * Hands out SQL Server connections and gives them this namespace's dialect.
 */
#include "FreeTdsDriver.h"

#include "TdsConnection.h"

namespace drivers::freetds {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<TdsConnection>(); }

const SqlDialect& TdsConnection::Dialect() const { return freetds::Dialect(); }

}  // namespace drivers::freetds
