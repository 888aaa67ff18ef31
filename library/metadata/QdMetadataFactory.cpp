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

std::unique_ptr<TQdDbMetadata> CreateMetadataReader(TQdDbConnectionInfo& info)
{
    const TQdDatabaseType kind = info.DbType();
    switch (kind) {
    case dtSQLite: return std::make_unique<TQdSqliteMetadata>(info);
    case dtMsSql: return std::make_unique<TQdMssqlMetadata>(info);
    case dtOracle: return std::make_unique<TQdOracleMetadata>(info);
    case dtMySql: return std::make_unique<TQdMySqlMetadata>(info);
    case dtFirebirdd: return std::make_unique<TQdFirebirdMetadata>(info);
    case dtPostgreSql: return std::make_unique<TQdPostgresMetadata>(info);
    case dtWebService: return std::make_unique<TQdClientWebService>(info);
    }
    throw EDatabaseError("No catalogue reader exists for the unknown server kind " +
                         std::to_string(static_cast<int>(kind)));
}
