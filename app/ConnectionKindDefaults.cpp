#include "ConnectionKindDefaults.h"

namespace {

// In the order of TQdDatabaseType, which is also the order of the kind box's items.
const TConnectionKindDefaults kDefaults[] = {
    // port  user name           password engine  fixed  server shown narrowed address
    {0, QStringLiteral("sa"), true, deSqlDB, false, true, false, false},          // MsSql
    {1521, QStringLiteral("sa"), true, deZeos, true, true, false, false},         // Oracle
    {3306, QStringLiteral("root"), true, deSqlDB, false, true, false, false},     // MySql/MariaDB
    {std::nullopt, std::nullopt, false, deSqlDB, false, false, true, false},      // SQLite
    {3050, QStringLiteral("SYSDBA"), true, deZeos, false, true, true, false},     // Firebird
    {5432, QStringLiteral("postgres"), true, deZeos, false, true, false, false},  // PostgreSQL
    {std::nullopt, QString(), true, deZeos, false, true, true, true},             // WebService
};

}  // namespace

const TConnectionKindDefaults* KindDefaults(TQdDatabaseType kind) {
    const int index = static_cast<int>(kind);
    if (index < 0 || index >= static_cast<int>(std::size(kDefaults))) return nullptr;
    return &kDefaults[index];
}
