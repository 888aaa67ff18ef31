#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "BenchTargets.h"

// A connection written straight on one server kind's client library, as a programmer
// would write it without the product: the floors the importer's runs are set against,
// and the fast way to fill a source table. Rows are CopyRowSource's rows 0..rows-1.
// A `table` is a plain name, quoted by the client for its kind. Connecting happens when
// the client is made, outside every timed step. Failures raise std::runtime_error
// carrying the client's message.
class DirectClient {
public:
    virtual ~DirectClient() = default;

    // One prepared INSERT, then per row: bind, execute, commit (the server's auto-commit;
    // Firebird, which has none, a transaction per row).
    virtual void InsertEachCommitted(const std::string& table, int64_t rows) = 0;

    // The server's own bulk path (see BulkPathName).
    virtual void BulkLoad(const std::string& table, int64_t rows) = 0;
};

// What BulkLoad does on `kind`, or empty when the kind has no bulk path (BulkLoad raises).
std::string BulkPathName(TQdDatabaseType kind);

std::unique_ptr<DirectClient> ConnectDirect(const BenchTarget& target);

std::unique_ptr<DirectClient> ConnectDirectPostgreSql(const BenchTarget& target);
std::unique_ptr<DirectClient> ConnectDirectMariaDb(const BenchTarget& target);
std::unique_ptr<DirectClient> ConnectDirectSqlite(const BenchTarget& target);
std::unique_ptr<DirectClient> ConnectDirectFirebird(const BenchTarget& target);
