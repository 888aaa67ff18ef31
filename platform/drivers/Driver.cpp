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

std::exception_ptr Connection::RunInSavepoint(const std::string& savepoint, const std::function<void()>& work) {
    Savepoint(savepoint);
    try {
        work();
    } catch (const std::exception&) {
        std::exception_ptr failure = std::current_exception();
        RollbackToSavepoint(savepoint);
        // Left in place, every undone piece of work would nest the next savepoint one level deeper.
        ReleaseSavepoint(savepoint);
        return failure;
    }
    ReleaseSavepoint(savepoint);
    return nullptr;
}

std::vector<std::exception_ptr> Connection::ExecuteEachInSavepoint(PreparedStatement& statement,
                                                                   const std::vector<const std::vector<TVariant>*>& rows,
                                                                   const std::string& savepoint) {
    std::vector<std::exception_ptr> outcomes;
    outcomes.reserve(rows.size());
    for (const std::vector<TVariant>* row : rows)
        outcomes.push_back(RunInSavepoint(savepoint, [&] { statement.Execute(*row); }));
    return outcomes;
}

}  // namespace drivers
