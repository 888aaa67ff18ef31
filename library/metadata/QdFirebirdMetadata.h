#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The catalogue of a Firebird database, read from its RDB$ system tables. Firebird has
// no schemas and a database is a file: the schema is the file's base name and the one
// database is the file itself. Schema arguments are ignored, except that foreign keys
// carry them. Names are matched exactly as the catalogue stores them, so an unquoted
// name is found only in capitals.
class TQdFirebirdMetadata : public TQdDbMetadata {
public:
    // Sets the description's kind to Firebird; `info` is not owned and must outlive the reader.
    explicit TQdFirebirdMetadata(TQdDbConnectionInfo& info);

    std::unique_ptr<TStringList> GetSchemas() override;
    // User tables; views and system tables are left out.
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    // One record per column pair, paired by their place in the key; keys by name,
    // columns in key order. Schema and ForeignSchema are the schema argument.
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    // In column order. Exact numbers with a scale are NUMERIC or DECIMAL with their
    // declared precision and scale; CHAR and VARCHAR lengths count characters; a text
    // blob is "BLOB SUB_TYPE TEXT", a binary one "BLOB".
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    // One record per column of the indexes that back no constraint, indexes by name,
    // columns in key order; Descend is always empty.
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    // Owner is always empty; Status is "ENABLED" or "DISABLED".
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    // Input parameters, then output parameters, each in declared order, typed as the
    // columns are; a type without a name here has an empty DataType.
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    // Empty when there is no such procedure.
    std::string GetProcedureText(const std::string& procedureName) override;
    // The database file, when a file exists under that name on this machine; a database
    // named by a server path or an alias gives none.
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
