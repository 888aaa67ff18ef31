#pragma once
#include <ostream>

#include "QdDatabaseTypes.h"

namespace transfertest {

// One ordered pair of kinds, and the engine both sides go through.
struct TransferPair {
    const char* name;
    TQdDatabaseType source;
    TQdDatabaseType destination;
    TQdDatabaseEngineType engine;
};
inline void PrintTo(const TransferPair& pair, std::ostream* out) { *out << pair.name; }

// Every ordered pair of SQLite, PostgreSQL, MariaDB and Firebird on SQLdb, and two on Zeos.
inline const TransferPair kPairs[] = {
    {"SqliteToPostgreSql", dtSQLite, dtPostgreSql, deSqlDB},
    {"SqliteToMariaDb", dtSQLite, dtMySql, deSqlDB},
    {"SqliteToFirebird", dtSQLite, dtFirebirdd, deSqlDB},
    {"PostgreSqlToSqlite", dtPostgreSql, dtSQLite, deSqlDB},
    {"PostgreSqlToMariaDb", dtPostgreSql, dtMySql, deSqlDB},
    {"PostgreSqlToFirebird", dtPostgreSql, dtFirebirdd, deSqlDB},
    {"MariaDbToSqlite", dtMySql, dtSQLite, deSqlDB},
    {"MariaDbToPostgreSql", dtMySql, dtPostgreSql, deSqlDB},
    {"MariaDbToFirebird", dtMySql, dtFirebirdd, deSqlDB},
    {"FirebirdToSqlite", dtFirebirdd, dtSQLite, deSqlDB},
    {"FirebirdToPostgreSql", dtFirebirdd, dtPostgreSql, deSqlDB},
    {"FirebirdToMariaDb", dtFirebirdd, dtMySql, deSqlDB},
    {"PostgreSqlToMariaDbZeos", dtPostgreSql, dtMySql, deZeos},
    {"FirebirdToSqliteZeos", dtFirebirdd, dtSQLite, deZeos},
};

}  // namespace transfertest
