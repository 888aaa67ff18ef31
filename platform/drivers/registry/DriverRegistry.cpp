/*
 * Picks the connection factory and SQL dialect for a server kind. Each native driver is compiled
 * in only when its TABULON_HAVE_DRIVER_ macro is defined. CreateConnection first asks a per-kind
 * test factory set through SetConnectionFactoryForTests, and uses the native driver only when that
 * slot is empty; DialectOf never consults those factories. A kind whose driver is not built falls
 * to the default case and raises DriverError.
 */
#include "drivers/registry/DriverRegistry.h"

#include <utility>

#ifdef TABULON_HAVE_DRIVER_POSTGRESQL
#include "drivers/postgresql/PostgreSqlDriver.h"
#endif
#ifdef TABULON_HAVE_DRIVER_MYSQL
#include "drivers/mysql/MySqlDriver.h"
#endif
#ifdef TABULON_HAVE_DRIVER_SQLITE
#include "drivers/sqlite/SqliteDriver.h"
#endif
#ifdef TABULON_HAVE_DRIVER_FIREBIRD
#include "drivers/firebird/FirebirdDriver.h"
#endif
#ifdef TABULON_HAVE_DRIVER_FREETDS
#include "drivers/freetds/FreeTdsDriver.h"
#endif
#ifdef TABULON_HAVE_DRIVER_ORACLE
#include "drivers/oracle/OracleDriver.h"
#endif

namespace drivers {

namespace {

ConnectionFactory& FactoryForTests(ServerKind kind) {
    // One slot per kind, indexed by the enum's value from 0 through ServerKind::Oracle. It is a
    // function-local static, so every slot starts as an empty factory.
    static ConnectionFactory factories[static_cast<int>(ServerKind::Oracle) + 1];
    return factories[static_cast<int>(kind)];
}

}  // namespace

ConnectionFactory SetConnectionFactoryForTests(ServerKind kind, ConnectionFactory factory) {
    // std::exchange stores the new factory and hands back the old one for the test to restore.
    return std::exchange(FactoryForTests(kind), std::move(factory));
}

std::unique_ptr<Connection> CreateConnection(ServerKind kind) {
    // A std::function is true only when it holds a target, so an empty slot falls through to the
    // switch.
    if (const ConnectionFactory& factory = FactoryForTests(kind)) return factory();
    switch (kind) {
#ifdef TABULON_HAVE_DRIVER_POSTGRESQL
        case ServerKind::PostgreSql: return postgresql::CreateConnection();
#endif
#ifdef TABULON_HAVE_DRIVER_MYSQL
        case ServerKind::MySql: return mysql::CreateConnection();
#endif
#ifdef TABULON_HAVE_DRIVER_SQLITE
        case ServerKind::SQLite: return sqlite::CreateConnection();
#endif
#ifdef TABULON_HAVE_DRIVER_FIREBIRD
        case ServerKind::Firebird: return firebird::CreateConnection();
#endif
#ifdef TABULON_HAVE_DRIVER_FREETDS
        case ServerKind::MsSql: return freetds::CreateConnection();
#endif
#ifdef TABULON_HAVE_DRIVER_ORACLE
        case ServerKind::Oracle: return oracle::CreateConnection();
#endif
        default: break;
    }
    throw DriverError(std::string("The ") + ServerKindName(kind) + " driver is not built into this program");
}

const SqlDialect& DialectOf(ServerKind kind) {
    switch (kind) {
#ifdef TABULON_HAVE_DRIVER_POSTGRESQL
        case ServerKind::PostgreSql: return postgresql::Dialect();
#endif
#ifdef TABULON_HAVE_DRIVER_MYSQL
        case ServerKind::MySql: return mysql::Dialect();
#endif
#ifdef TABULON_HAVE_DRIVER_SQLITE
        case ServerKind::SQLite: return sqlite::Dialect();
#endif
#ifdef TABULON_HAVE_DRIVER_FIREBIRD
        case ServerKind::Firebird: return firebird::Dialect();
#endif
#ifdef TABULON_HAVE_DRIVER_FREETDS
        case ServerKind::MsSql: return freetds::Dialect();
#endif
#ifdef TABULON_HAVE_DRIVER_ORACLE
        case ServerKind::Oracle: return oracle::Dialect();
#endif
        default: break;
    }
    throw DriverError(std::string("The ") + ServerKindName(kind) + " driver is not built into this program");
}

}  // namespace drivers
