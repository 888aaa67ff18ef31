/*
 * Creates Oracle connections and gives every OracleConnection the shared Oracle SQL dialect.
 */
#include "OracleDriver.h"

#include "OracleConnection.h"

namespace drivers::oracle {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<OracleConnection>(); }

const SqlDialect& OracleConnection::Dialect() const { return oracle::Dialect(); }

}  // namespace drivers::oracle
