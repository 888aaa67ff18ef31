/*
 * Maps connector-type and protocol names to server kinds by a linear scan of two fixed tables,
 * comparing exactly and case-sensitively. Any text not in a table yields no kind.
 */
#include <span>

#include "drivers/registry/DriverRegistry.h"

namespace drivers {

namespace {

struct KindName {
    const char* name;
    ServerKind kind;
};

// The names are matched exactly: they come from the dialect functions, never from typing.
constexpr KindName kConnectorTypes[] = {
    {"MSSQLServer", ServerKind::MsSql}, {"Oracle", ServerKind::Oracle},     {"MySQL 5.6", ServerKind::MySql},
    {"SQLite3", ServerKind::SQLite},    {"Firebird", ServerKind::Firebird}, {"PostgreSQL", ServerKind::PostgreSql},
};

// Two protocol names lead to Firebird, so several names may share one kind.
constexpr KindName kProtocols[] = {
    {"mssql", ServerKind::MsSql},
    {"oracle", ServerKind::Oracle},
    {"mysql", ServerKind::MySql},
    {"sqlite-3", ServerKind::SQLite},
    {"firebirdd-2.5", ServerKind::Firebird},
    {"firebird-1.5", ServerKind::Firebird},  // what creating a Firebird database switches to
    {"postgresql-9", ServerKind::PostgreSql},
};

// Returns the kind of the first entry whose name equals `name`; an empty or unknown name gives
// std::nullopt.
std::optional<ServerKind> Find(std::span<const KindName> table, const std::string& name) {
    for (const KindName& entry : table)
        if (name == entry.name) return entry.kind;
    return std::nullopt;
}

}  // namespace

std::optional<ServerKind> KindFromConnectorType(const std::string& connectorType) {
    return Find(kConnectorTypes, connectorType);
}

std::optional<ServerKind> KindFromProtocol(const std::string& protocol) { return Find(kProtocols, protocol); }

}  // namespace drivers
