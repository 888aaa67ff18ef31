#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The catalogue of a PostgreSQL database, from the information_schema views and, where
// those hide rows or lack what is needed, from pg_catalog. Functions and procedures both
// count as procedures. Every query runs on the description's own connection, except the
// database list, which is read over a connection of its own to the "postgres" database.
class TQdPostgresMetadata : public TQdDbMetadata {
public:
    // Sets the description's kind to PostgreSQL; `info` is not owned and must outlive the reader.
    explicit TQdPostgresMetadata(TQdDbConnectionInfo& info);

    std::unique_ptr<TStringList> GetSchemas() override;
    // Tables of the schema, views left out.
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    // In key order. Read from pg_catalog, which, unlike information_schema, also shows
    // the keys of tables that the login may read but does not own.
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    // One record per column pair, paired by their place in the key; keys in the order
    // they were made, columns in key order. From pg_catalog, as the primary keys.
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    // One record per column of every index of the table, the primary key's included;
    // indexes by name, columns in key order; Descend is always empty.
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    // Owner is the trigger's schema, Status always empty.
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    // Of the description's database.
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    // The parameters, in order, of the routines of that name in the description's
    // database and schema (of every overload).
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    // The definition of the first routine of that name in the description's database
    // and schema; empty when there is none.
    std::string GetProcedureText(const std::string& procedureName) override;
    // The databases that are not templates. A list that cannot be read gives the names
    // read before the failure and records it in CatalogFailure.
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
