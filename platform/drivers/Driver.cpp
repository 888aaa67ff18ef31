#include "drivers/Driver.h"

namespace drivers {

const char* ServerKindName(ServerKind kind) {
    switch (kind) {
        case ServerKind::PostgreSql: return "PostgreSQL";
        case ServerKind::MySql: return "MySQL/MariaDB";
        case ServerKind::SQLite: return "SQLite";
        case ServerKind::Firebird: return "Firebird";
        case ServerKind::MsSql: return "SQL Server";
        case ServerKind::Oracle: return "Oracle";
    }
    return "unknown";
}

}  // namespace drivers
