#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The catalogue of an SQLite database file, read from sqlite_master and from SQLite's
// own pragmas. SQLite has no schemas, stored procedures or database lists: the schema
// is the file's base name, the one database is the file itself, and procedures are
// always none. Schema arguments are ignored, except that foreign keys carry them.
class TQdSqliteMetadata : public TQdDbMetadata {
public:
    // Sets the description's kind to SQLite; `info` is not owned and must outlive the reader.
    explicit TQdSqliteMetadata(TQdDbConnectionInfo& info);

    std::unique_ptr<TStringList> GetSchemas() override;
    // SQLite's own tables (sqlite_sequence, sqlite_stat1, ...) are left out.
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    // In the table's column order.
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    // One record per column pair, in the order the keys are declared. A key that names
    // only the parent table refers to the parent's primary key columns.
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    // One record per key column of every index stored for the table (SQLite's automatic
    // ones included), indexes in creation order, columns in key order; Descend is
    // "ASC" or "DESC". A column that is an expression has an empty ColumnName.
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    std::string GetProcedureText(const std::string& procedureName) override;
    // The database file's path, when a file exists there.
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
