#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The catalogue of a MySQL or MariaDB server, from information_schema. A schema is a
// database here; the schema the catalogue functions pass is the description's Schema,
// which defaults to its Database. Only procedures count as procedures, not functions.
class TQdMySqlMetadata : public TQdDbMetadata {
public:
    // Sets the description's kind to MySQL; `info` is not owned and must outlive the reader.
    explicit TQdMySqlMetadata(TQdDbConnectionInfo& info);

    // The description's Database alone, asked of no server.
    std::unique_ptr<TStringList> GetSchemas() override;
    // Views left out.
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    // In key order. An empty schema means the connection's current database.
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    // One record per column pair; keys by name, columns in key order.
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    // A length beyond 32 bits (LONGTEXT, LONGBLOB) is kQdUnboundedLength.
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    // One record per column of every index, the primary key's included; Descend is
    // always empty.
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    // Owner is the trigger's definer, Status always empty.
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    // Of the procedure of that name in the description's Database.
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    // Of the procedure of that name in the description's Schema; empty when there is
    // none or the login may not see its text.
    std::string GetProcedureText(const std::string& procedureName) override;
    // Read over a connection of its own. A list that cannot be read gives the names
    // read before the failure and records it in CatalogFailure.
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
