/*
 * Builds the catalogue reader for a connection description by looking up the description's server
 * kind in a table that pairs each kind with a constructor of its reader class. Make<Reader> turns
 * each class into a plain function pointer, so that one table can hold them all.
 */
#include <string>

#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdFirebirdMetadata.h"
#include "QdMssqlMetadata.h"
#include "QdMySqlMetadata.h"
#include "QdOracleMetadata.h"
#include "QdPostgresMetadata.h"
#include "QdSqliteMetadata.h"
#include "QdWebserviceMetadata.h"
#include "data/Errors.h"

namespace {

using MakeReader = std::unique_ptr<TQdDbMetadata> (*)(TQdDbConnectionInfo&);

template <typename Reader>
std::unique_ptr<TQdDbMetadata> Make(TQdDbConnectionInfo& info) {
    return std::make_unique<Reader>(info);
}

// The catalogue reader of each server kind.
struct KindReader {
    TQdDatabaseType kind;
    MakeReader make;
};
constexpr KindReader kReaders[] = {
    {dtMsSql, Make<TQdMssqlMetadata>},         {dtOracle, Make<TQdOracleMetadata>},
    {dtMySql, Make<TQdMySqlMetadata>},         {dtSQLite, Make<TQdSqliteMetadata>},
    {dtFirebirdd, Make<TQdFirebirdMetadata>},  {dtPostgreSql, Make<TQdPostgresMetadata>},
    {dtWebService, Make<TQdClientWebService>},
};

}  // namespace

std::unique_ptr<TQdDbMetadata> CreateMetadataReader(TQdDbConnectionInfo& info) {
    const TQdDatabaseType kind = info.DbType();
    for (const KindReader& reader : kReaders)
        if (reader.kind == kind) return reader.make(info);
    // A kind without an entry throws, with the kind's number in the message, rather than returning
    // null.
    throw EDatabaseError("No catalogue reader exists for the unknown server kind " +
                         std::to_string(static_cast<int>(kind)));
}
