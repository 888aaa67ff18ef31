#pragma once
#include <unordered_map>
#include <vector>

#include "PgApi.h"
#include "PgTypes.h"

namespace drivers::postgresql {

// Nullability and identity of table columns, read from pg_attribute once per table and
// kept for the connection: the table-model builder describes every column of a table
// with its own one-row SELECT, and those must not each cost a catalogue query.
class PgCatalog {
public:
    // Reads the columns of every table in `tables` not read before, in one query.
    // Raises DriverError when the query fails.
    void Load(const PgApi& api, PGconn* conn, const std::vector<Oid>& tables);

    // Column `attnum` of `table`, or nullptr when it is not a column of a read table.
    const PgColumnTraits* Find(Oid table, int attnum) const;
    bool Has(Oid table) const { return tables_.count(table) != 0; }

    // After a change of table structure (ALTER, a rolled-back transaction).
    void Clear() { tables_.clear(); }

private:
    std::unordered_map<Oid, std::unordered_map<int, PgColumnTraits>> tables_;
};

}  // namespace drivers::postgresql
