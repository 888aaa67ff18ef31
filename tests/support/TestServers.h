#pragma once

// Real PostgreSQL 15, MariaDB 10.11 and Firebird 3 servers for the test suite.
//
// One ctest run starts the three servers once (test `servers_start`, CTest fixture
// "servers"), every test that needs them reads their settings from a file in the state
// directory, and `servers_stop` stops them and removes their data afterwards, also when
// tests fail. Each server listens on 127.0.0.1 on a free port and has a login with a
// password made up for the run, so wrong-password errors can be tested.
//
// Registering a test (any CMakeLists.txt under tests/):
//
//   tabulon_add_test(NAME drivers_postgresql_tests LABELS drivers
//                    SOURCES PostgreSqlDriverTest.cpp LIBS tabulon_testsupport ...)
//   tabulon_requires_servers(drivers_postgresql_tests)
//
// tabulon_requires_servers appends FIXTURES_REQUIRED servers and the environment
// variables TABULON_TEST_SERVERS (the state directory), FIREBIRD_LOCK and FIREBIRD_TMP
// to the test's properties: call it after any set_tests_properties of those.
//
// In a test:
//
//   #include "TestServers.h"
//   const testsupport::ServerSettings& pg = testsupport::PostgreSql();  // throws if down
//   std::string db = testsupport::NewPostgreSqlDatabase("copy");        // own empty db
//   // connect to pg.host:pg.port as pg.user / pg.password, database db
//
// PostgreSql(), MariaDb() and Firebird() throw std::runtime_error carrying the reason
// when that server could not be started, so the test fails with that reason instead of
// passing or skipping. A test that does not catch it fails in GoogleTest with the
// message; servers that did start are unaffected.
//
// Parallel tests (ctest -j) must never share a database: take a fresh one from the
// New...Database helpers in every test. Names are unique per process and call.
//
// Running a test executable directly (not through ctest): when TABULON_TEST_SERVERS is
// unset, the first call starts private servers for this process (a few seconds) and
// stops them when it exits, or, should it crash, soon after. To keep one set running
// for many runs: `<build>/tests/support/tabulon_test_servers start /tmp/ts` in a shell
// (they live until `tabulon_test_servers stop /tmp/ts` or until that shell exits), then
// run tests with TABULON_TEST_SERVERS=/tmp/ts.
//
// Durability: the servers skip every flush to disk (PostgreSQL fsync and
// synchronous_commit off, InnoDB flushing its log about once a second, Firebird forced
// writes off), which makes commits nearly free. A benchmark that must see what users'
// servers do starts them with TABULON_TEST_SERVERS_DURABLE=1 in the environment of
// `tabulon_test_servers start`: each server then keeps its own durability defaults and
// MariaDB accepts LOAD DATA LOCAL INFILE. Tests never set it.
//
// Firebird specifics
// - Server access: Firebird().host/port with user SYSDBA and the run's password. A
//   database is named by a file path on the server's machine (the same machine here);
//   FirebirdConnectionString(path) gives "127.0.0.1/<port>:<path>".
//   Firebird().database is a ready UTF8 database; NewFirebirdDatabase gives a new one.
//   The server runs as its own account: a test that has the server create a database
//   itself must put it in the folder of a NewFirebirdDatabase path. Databases made by
//   the helpers have forced writes off, for speed (on with durable servers, see
//   "Durability" above).
// - Embedded access (no server; libfbclient opens a local file through its Engine12
//   plugin): use a file from NewFirebirdEmbeddedDatabase, never one the server uses
//   (the server holds its open databases exclusively). Attach with the plain path and a
//   user name (any, e.g. SYSDBA) and no password. The system libfbclient finds the
//   engine through its own installation root (FIREBIRD stays unset); it needs only a
//   lock directory it may write, which it reads once, on its first use in the process:
//   tabulon_requires_servers sets FIREBIRD_LOCK and FIREBIRD_TMP on the test, and when
//   they are unset the first call to this library sets them, so a test run directly
//   must ask for its servers before it uses fbclient.

#include <string>

namespace testsupport {

struct ServerSettings {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string database;  // PostgreSQL/MariaDB: a database name; Firebird: a file path
};

const ServerSettings& PostgreSql();
const ServerSettings& MariaDb();
const ServerSettings& Firebird();

enum class Durability { Fast, Durable };
// How the running servers were started (see "Durability" above).
Durability ServersDurability();

// A new empty database owned by the server's test login; returns its name.
// PostgreSQL: UTF8 encoding. MariaDB: utf8mb4.
std::string NewPostgreSqlDatabase(const std::string& prefix);
std::string NewMariaDbDatabase(const std::string& prefix);

// A new empty UTF8 database file created through the Firebird server; returns its path.
std::string NewFirebirdDatabase(const std::string& prefix);

// "127.0.0.1/<port>:<path>": how a client reaches `databasePath` through the server.
std::string FirebirdConnectionString(const std::string& databasePath);

// A new empty UTF8 database file created embedded (no server), in `folder` (which must
// exist) or else in the servers' own folder for them; returns its path. See "Embedded
// access" above for the environment it sets.
std::string NewFirebirdEmbeddedDatabase(const std::string& prefix, const std::string& folder = {});

}  // namespace testsupport
