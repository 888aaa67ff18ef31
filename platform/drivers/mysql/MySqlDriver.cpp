/*
 * Creates the driver's connection object and gives MyConnection the MySQL dialect for reading
 * statements.
 */
#include "MySqlDriver.h"

#include "MyConnection.h"

namespace drivers::mysql {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<MyConnection>(); }

const SqlDialect& MyConnection::Dialect() const { return mysql::Dialect(); }

}  // namespace drivers::mysql
