#include "drivers/registry/DriverRegistry.h"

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

std::unique_ptr<Connection> CreateConnection(ServerKind kind) {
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

}  // namespace drivers
