#include "DirectClient.h"

#include <stdexcept>

std::unique_ptr<DirectClient> ConnectDirect(const BenchTarget& target) {
    switch (target.kind) {
        case dtPostgreSql: return ConnectDirectPostgreSql(target);
        case dtMySql: return ConnectDirectMariaDb(target);
        case dtSQLite: return ConnectDirectSqlite(target);
        case dtFirebirdd: return ConnectDirectFirebird(target);
        default: throw std::runtime_error("no direct client for " + target.label);
    }
}

std::string BulkPathName(TQdDatabaseType kind) {
    switch (kind) {
        case dtPostgreSql: return "COPY FROM STDIN";
        case dtMySql: return "LOAD DATA LOCAL INFILE";
        // SQLite has no server, and Firebird 3's API no bulk load: their bulk path is the
        // same prepared INSERT in one transaction.
        case dtSQLite:
        case dtFirebirdd: return "one-transaction INSERT loop";
        default: return {};
    }
}
