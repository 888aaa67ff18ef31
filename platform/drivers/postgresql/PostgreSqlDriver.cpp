/*
 * Makes new PostgreSQL connections and answers PgConnection::Dialect with the driver-wide
 * PostgreSQL dialect.
 */
#include "PostgreSqlDriver.h"

#include "PgConnection.h"

namespace drivers::postgresql {

std::unique_ptr<drivers::Connection> CreateConnection() { return std::make_unique<PgConnection>(); }

const SqlDialect& PgConnection::Dialect() const { return postgresql::Dialect(); }

}  // namespace drivers::postgresql
