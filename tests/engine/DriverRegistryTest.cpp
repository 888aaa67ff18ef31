/*
 * Checks that the driver registry maps connector-type names and protocol strings to server kinds,
 * and that it creates an unopened connection of a requested kind. Both lookups go by the exact
 * text: close variants in other letter case or without the expected suffix give no kind.
 */
#include <gtest/gtest.h>

#include "drivers/registry/DriverRegistry.h"

namespace {

using drivers::ServerKind;

TEST(DriverRegistry, ConnectorTypesAndProtocolsNameTheirServerKinds) {
    struct Name {
        const char* text;
        std::optional<ServerKind> kind;
    };
    // Connector types must match a whole name as written. For example, "MySQL 5.6" names MySQL,
    // but plain "MySQL" and lowercase "sqlite3" name nothing.
    const Name connectorTypes[] = {
        {"MSSQLServer", ServerKind::MsSql},
        {"Oracle", ServerKind::Oracle},
        {"MySQL 5.6", ServerKind::MySql},
        {"SQLite3", ServerKind::SQLite},
        {"Firebird", ServerKind::Firebird},
        {"PostgreSQL", ServerKind::PostgreSql},
        {"", std::nullopt},
        {"sqlite3", std::nullopt},
        {"MySQL", std::nullopt},
    };
    for (const Name& n : connectorTypes) EXPECT_EQ(drivers::KindFromConnectorType(n.text), n.kind) << n.text;

    // Protocols are lowercase and may carry a version suffix, as in "sqlite-3" or "postgresql-9".
    // The connector-type spelling "SQLite3" is not accepted as a protocol.
    const Name protocols[] = {
        {"mssql", ServerKind::MsSql},
        {"oracle", ServerKind::Oracle},
        {"mysql", ServerKind::MySql},
        {"sqlite-3", ServerKind::SQLite},
        {"firebirdd-2.5", ServerKind::Firebird},
        {"firebird-1.5", ServerKind::Firebird},
        {"postgresql-9", ServerKind::PostgreSql},
        {"", std::nullopt},
        {"firebird-2.5", std::nullopt},
        {"SQLite3", std::nullopt},
    };
    for (const Name& n : protocols) EXPECT_EQ(drivers::KindFromProtocol(n.text), n.kind) << n.text;
}

// A new connection already reports its kind and starts closed, before any Open.
TEST(DriverRegistry, CreatesAConnectionOfTheKindAsked) {
    auto connection = drivers::CreateConnection(ServerKind::SQLite);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Kind(), ServerKind::SQLite);
    EXPECT_FALSE(connection->IsOpen());
}

}  // namespace
