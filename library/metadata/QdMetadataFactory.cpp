#include <string>

#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdSqliteMetadata.h"
#include "QdWebserviceMetadata.h"
#include "data/Errors.h"

namespace {

// Handing back no reader would only move the failure to the caller's next step, so
// every kind without one is refused here, by name.
[[noreturn]] void FailWithoutReader(const std::string& kindName)
{
    throw EDatabaseError("No catalogue reader exists for " + kindName + " connections");
}

}  // namespace

std::unique_ptr<TQdDbMetadata> CreateMetadataReader(TQdDbConnectionInfo& info)
{
    const TQdDatabaseType kind = info.DbType();
    switch (kind) {
    case dtSQLite: return std::make_unique<TQdSqliteMetadata>(info);
    case dtMsSql: FailWithoutReader("Microsoft SQL Server");
    case dtOracle: FailWithoutReader("Oracle");
    case dtMySql: FailWithoutReader("MySQL");
    case dtFirebirdd: FailWithoutReader("Firebird");
    case dtPostgreSql: FailWithoutReader("PostgreSQL");
    case dtWebService: return std::make_unique<TQdClientWebService>(info);
    }
    throw EDatabaseError("No catalogue reader exists for the unknown server kind " +
                         std::to_string(static_cast<int>(kind)));
}
