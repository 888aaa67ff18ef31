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

std::vector<std::exception_ptr> Connection::ExecuteEachInSavepoint(PreparedStatement& statement,
                                                                   const std::vector<const std::vector<TVariant>*>& rows,
                                                                   const std::string& savepoint) {
    std::vector<std::exception_ptr> outcomes;
    outcomes.reserve(rows.size());
    for (const std::vector<TVariant>* row : rows) {
        Savepoint(savepoint);
        try {
            statement.Execute(*row);
        } catch (const std::exception&) {
            outcomes.push_back(std::current_exception());
            RollbackToSavepoint(savepoint);
            // Left in place, every undone row would nest the next savepoint one level deeper.
            ReleaseSavepoint(savepoint);
            continue;
        }
        ReleaseSavepoint(savepoint);
        outcomes.emplace_back();
    }
    return outcomes;
}

}  // namespace drivers
