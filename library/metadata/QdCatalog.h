#pragma once
#include <memory>
#include <string>

#include "QdDatabaseTypes.h"
#include "QdDbMetadata.h"

class TQdDbConnectionInfo;
class TStringList;

// How the rest of the system reads catalogues: each function makes the reader of the
// description's server kind, asks it one thing and frees it, also when it fails.
// Failures propagate unchanged unless a function says otherwise. "Sorted" lists are in
// sorted mode: ascending without regard to case, duplicates kept, and still sorted when
// the caller adds to them.

// A new reader for the description's server kind, working on `info`. Raises
// EDatabaseError naming the kind when there is no reader for it.
std::unique_ptr<TQdDbMetadata> CreateMetadataReader(TQdDbConnectionInfo& info);

// Runs one statement that returns no rows, and commits it as the engine does.
void ExecuteSql(const std::string& sql, TQdDbConnectionInfo& info);

// Sorted names of the table's columns, from a one-row probe of the table.
std::unique_ptr<TStringList> GetColumnNames(TQdDbConnectionInfo& info, const std::string& tableName);

// After a read that failed and was dropped, leaves the description fit for the next
// statement: a failed statement aborts PostgreSQL's whole transaction, so every later
// probe and catalogue query would fail too until it is rolled back.
void RecoverAfterDroppedFailure(TQdDbConnectionInfo& info);

// Sorted names of the table's fixed-width and wide string columns. Never fails: a probe
// that fails gives the names collected before the failure, unsorted.
std::unique_ptr<TStringList> GetTextColumnNames(TQdDbConnectionInfo& info, const std::string& tableName);

// For SQLite, whether the description's database file exists (nothing is created and
// `databaseName` is not used); for Firebird, whether the database file `databaseName`
// can be attached; False for the web service; otherwise the server answers.
bool DatabaseExists(TQdDbConnectionInfo& info, const std::string& databaseName);

// The statement by which DatabaseExists asks a server of `kind` about a database whose
// name is bound to the parameter that `nameMarker` writes; empty for a kind that needs none.
std::string DatabaseExistsStatement(TQdDatabaseType kind, const std::string& nameMarker);

// The reader operations, with the description's Schema wherever a schema is taken.
std::unique_ptr<TStringList> GetSchemas(TQdDbConnectionInfo& info);                                    // sorted
std::unique_ptr<TStringList> GetTablenames(TQdDbConnectionInfo& info);                                 // sorted
std::unique_ptr<TStringList> GetPrimaryKeys(TQdDbConnectionInfo& info, const std::string& tableName);  // sorted
std::unique_ptr<TQdForeignKeys> GetForeignKeys(TQdDbConnectionInfo& info, const std::string& tableName);
std::unique_ptr<TQdColumns> GetColumns(TQdDbConnectionInfo& info, const std::string& tableName);
std::unique_ptr<TQdIndexes> GetIndexes(TQdDbConnectionInfo& info, const std::string& tableName);
std::unique_ptr<TQdTriggers> GetTriggers(TQdDbConnectionInfo& info, const std::string& tableName);
std::unique_ptr<TStringList> GetProcedureNames(TQdDbConnectionInfo& info);  // sorted
// Sorted. A reader that could not read the list gives what it read before the failure;
// `failure`, when given, receives why (empty when the list was read whole).
std::unique_ptr<TStringList> GetCatalogNames(TQdDbConnectionInfo& info, std::string* failure = nullptr);
