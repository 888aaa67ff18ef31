#pragma once
#include <memory>
#include <string>

#include "QdDbMetadata.h"

class TQdDbConnectionInfo;

// The catalogue of a Microsoft SQL Server database, read from INFORMATION_SCHEMA and
// the sys views of the description's database. Every name sent is a string literal
// compared exactly as the catalogue's collation compares it; objects are matched on
// their schema as well as their name, so same-named objects of other schemas never
// mix in.
class TQdMssqlMetadata : public TQdDbMetadata {
public:
    // Sets the description's kind to SQL Server; `info` is not owned and must outlive
    // the reader.
    explicit TQdMssqlMetadata(TQdDbConnectionInfo& info);

    std::unique_ptr<TStringList> GetSchemas() override;
    // Base tables of the description's database; views are left out.
    std::unique_ptr<TStringList> GetTablenames(const std::string& schema) override;
    std::unique_ptr<TStringList> GetPrimaryKeys(const std::string& schema, const std::string& tableName) override;
    // One record per column pair; the pairs of one key share its ConstraintName.
    std::unique_ptr<TQdForeignKeys> GetForeignKeys(const std::string& schema, const std::string& tableName) override;
    // In the table's column order.
    std::unique_ptr<TQdColumns> GetColumns(const std::string& schema, const std::string& tableName) override;
    // Every index but the primary key's, one record per key column in key order;
    // Descend is "ASC" or "DESC".
    std::unique_ptr<TQdIndexes> GetIndexes(const std::string& schema, const std::string& tableName) override;
    // Each trigger's text comes from sp_helptext. A trigger whose text cannot be read
    // is still listed, with the text read before the failure.
    std::unique_ptr<TQdTriggers> GetTriggers(const std::string& schema, const std::string& tableName) override;
    std::unique_ptr<TStringList> GetProcedureNames(const std::string& schema) override;
    // Of the procedure of that name in the description's schema and database.
    std::unique_ptr<TQdProcedureParams> GetProcedureParams(const std::string& procedureName) override;
    // Of the procedure of that name in the description's schema and database; empty
    // when there is none.
    std::string GetProcedureText(const std::string& procedureName) override;
    // Read from "master" on a copy of the description, which is never changed or
    // connected by it. A list that cannot be read (login or "master" refused, ...)
    // gives the names read before the failure, and CatalogFailure tells why.
    std::unique_ptr<TStringList> GetCatalogNames() override;

private:
    TQdDbConnectionInfo& info_;
};
