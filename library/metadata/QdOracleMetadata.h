#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The data dictionary of an Oracle database, read through the all_ views, which show
// every schema the login may see without the rights the dba_ views need. Names are
// sent in the case given: the catalogue stores unquoted names in capitals, and the
// table model passes names as the catalogue listed them. Every object is matched on
// its owner as well as its name.
class TQdOracleMetadata : public TQdDbMetadata {
public:
    // Sets the description's kind to Oracle; `info` is not owned and must outlive the
    // reader.
    explicit TQdOracleMetadata(TQdDbConnectionInfo& info);

    // The users the login can see; each is a schema.
    std::unique_ptr<TStringList> GetSchemas() override;
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    // In key order.
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    // One record per column pair, each referencing column paired with the referenced
    // key's column of the same position; keys by name, pairs in key order.
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    // In the table's column order.
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    // Every index of the table, the primary key's included, one record per column in
    // key order; Descend is the dictionary's "ASC" or "DESC".
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    // Procedures, packages and functions alike.
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    // Of the procedure of that name in the description's schema.
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    // The source lines of the procedure of that name in the description's schema,
    // joined in line order; empty when there is none.
    std::string GetProcedureText(const std::string& procedureName) override;
    // Always empty, and nothing is sent: the database is the one the login reaches.
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
