#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The catalogue of the tables behind a web service. The service lists only tables and
// their columns; it has no schemas, keys, indexes, triggers, procedures or database
// lists, so those answers are fixed or empty and ask the service nothing. Every column
// counts as part of the primary key. Schema arguments are ignored.
class TQdClientWebService : public TQdDbMetadata {
public:
    // Sets the description's kind to the web service; `info` is not owned and must
    // outlive the reader.
    explicit TQdClientWebService(TQdDbConnectionInfo& info);

    // The one entry "WebService".
    std::unique_ptr<TStringList> GetSchemas() override;
    // In the order the service lists them.
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    // The names of all of GetColumns' columns, in their order.
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    // From the service's "name:type:length" texts: nullable, precision 2, scale 0.
    // Raises EDatabaseError for a text without a whole-number length.
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    std::string GetProcedureText(const std::string& procedureName) override;
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
