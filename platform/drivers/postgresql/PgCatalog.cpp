/*
 * Caches per-column traits of tables (nullability, identity, generation, type name), keyed by
 * table OID and column number. Load lists only the OIDs not yet cached in a PostgreSQL array
 * literal. It reads all their columns with one parameterised pg_attribute query, marks each
 * requested table as read, and fills one entry per returned row. Find then serves lookups without
 * touching the server until Clear empties the cache.
 */
#include "PgCatalog.h"

#include <cstdlib>
#include <string>

#include "PgError.h"
#include "PgHandles.h"

namespace drivers::postgresql {

namespace {

// Result columns in order: table OID, attnum, attnotnull, attidentity, attgenerated, whether the
// default is a nextval call, and the type name with its modifier. attnum > 0 skips system columns;
// dropped columns are left out.
constexpr const char* kColumnTraitsQuery =
    "SELECT a.attrelid, a.attnum, a.attnotnull, a.attidentity, a.attgenerated,"
    " COALESCE(pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false),"
    " pg_catalog.format_type(a.atttypid, a.atttypmod)"
    " FROM pg_catalog.pg_attribute a"
    " LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
    " WHERE a.attrelid = ANY ($1::pg_catalog.oid[]) AND a.attnum > 0 AND NOT a.attisdropped";

}  // namespace

void PgCatalog::Load(const PgApi& api, PGconn* conn, const std::vector<Oid>& tables) {
    // Example: tables {16384, 16390} with 16384 already read gives "{16390}".
    std::string oidArray = "{";
    for (Oid table : tables) {
        if (Has(table)) continue;
        if (oidArray.size() > 1) oidArray += ',';
        oidArray += std::to_string(table);
    }
    // When every table is already read, or the list is empty, no query is sent.
    if (oidArray.size() == 1) return;
    oidArray += '}';

    const char* values[] = {oidArray.c_str()};
    PgResultPtr result =
        OwnResult(api, api.PQexecParams(conn, kColumnTraitsQuery, 1, nullptr, values, nullptr, nullptr, 0));
    if (!result || api.PQresultStatus(result.get()) != PGRES_TUPLES_OK) throw MakePgError(api, conn, result.get());

    // Creates an entry for every requested table, so Has turns true and later Loads skip it even
    // if it returned no rows.
    for (Oid table : tables) tables_[table];  // a table without columns is read too
    for (int row = 0, rows = api.PQntuples(result.get()); row < rows; ++row) {
        auto text = [&](int column) { return api.PQgetvalue(result.get(), row, column); };
        Oid table = static_cast<Oid>(std::strtoul(text(0), nullptr, 10));
        PgColumnTraits& traits = tables_[table][std::atoi(text(1))];
        // Booleans arrive as text "t" or "f". attidentity is "a" for ALWAYS.
        traits.notNull = text(2)[0] == 't';
        traits.identityAlways = text(3)[0] == 'a';
        // Any identity kind, or a serial-style nextval default, counts as auto-increment. Any
        // non-empty attgenerated counts as generated.
        traits.autoIncrement = text(3)[0] != '\0' || text(5)[0] == 't';
        traits.generated = text(4)[0] != '\0';
        traits.typeName = text(6);
    }
}

const PgColumnTraits* PgCatalog::Find(Oid table, int attnum) const {
    auto found = tables_.find(table);
    if (found == tables_.end()) return nullptr;
    auto column = found->second.find(attnum);
    return column == found->second.end() ? nullptr : &column->second;
}

}  // namespace drivers::postgresql
