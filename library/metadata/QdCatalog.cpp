/*
 * Implements the catalogue functions over a connection description. Most of them make a reader for
 * the description's server kind with CreateMetadataReader, pass it the description's Schema and,
 * for name lists, switch the result to sorted mode before handing it on. Column names instead come
 * from a one-row probe query whose result fields give the names and field types, except through
 * the web service, where the reader's column list is used. Whether a database exists is decided by
 * the kind's databases.exists test: a local file check, an attach attempt, a bound statement, or a
 * fixed false.
 */
#include "QdCatalog.h"

#include <exception>

#include "QdCatalogFields.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdServerKind.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/StringList.h"
#include "drivers/Driver.h"
#include "sys/FileSystem.h"

namespace {

// Takes and returns ownership, so a reader's result can be wrapped in one call without copying the
// list.
std::unique_ptr<TStringList> Sorted(std::unique_ptr<TStringList> list) {
    list->SetSorted(true);
    return list;
}

// The one-row SELECT that shows which columns a table has and of which field types.
std::string ProbeSelect(const TQdDbConnectionInfo& info, const std::string& tableName) {
    // GetLimitedSelect writes the kind's own row limit (TOP or LIMIT, as the kinds declare), so at
    // most one row is fetched; callers use only the result's field list.
    return GetLimitedSelect(info.DbType(), info.Schema(), tableName, 1);
}

// Only these two field types count; any other type, memo and blob fields included, is left out.
bool IsTextField(const TField& field) { return field.DataType() == ftString || field.DataType() == ftWideString; }

// A database that is a file on the server (Firebird's) cannot be asked about by a query
// before it is there: it exists when a connection of its own can attach it. The
// description itself is left alone, and no create-on-connect property goes along.
bool DatabaseFileAttaches(const TQdDbConnectionInfo& info, const std::string& databaseName) {
    // A separate description is opened, so the caller's connection and database stay as they were;
    // only the database name is changed to the one asked about.
    TQdDbConnectionInfo probe(true);
    probe.Assign(info);
    probe.SetPort(info.Port());
    probe.SetLibraryLocation(info.LibraryLocation());
    probe.SetDatabase(databaseName);
    try {
        // The open is the test itself: if it succeeds, the file is there.
        probe.Open();
    } catch (const drivers::DriverError& error) {
        // Only the kind's missing-file error code means the database is absent; any other driver
        // failure, such as a refused login, is rethrown so it is not mistaken for a missing
        // database.
        if (error.Code() == ServerKindOf(info.DbType()).databases.missingFileError) return false;
        throw;
    }
    return true;
}

}  // namespace

void ExecuteSql(const std::string& sql, TQdDbConnectionInfo& info) {
    TQdQuery query(info);
    if (TStringList* text = query.SQL()) SetStatementText(*text, sql);
    query.ExecSQL();
}

std::unique_ptr<TStringList> GetColumnNames(TQdDbConnectionInfo& info, const std::string& tableName) {
    auto names = std::make_unique<TStringList>();
    // The web-service kind is reached through its client and never an engine, so there is no probe
    // query here; the names come from the reader's column records.
    if (info.ThroughWebService()) {
        const auto columns = CreateMetadataReader(info)->GetColumns(info.Schema(), tableName);
        for (const TQdColumn& column : *columns) names->Add(column.ColumnName);
    } else {
        TQdQuery query(info);
        query.Open(ProbeSelect(info, tableName));
        // Sorted below replaces the order of the result's fields with alphabetical order.
        for (int i = 0; i < query.FieldCount(); ++i) names->Add(query.Fields(i).FieldName());
    }
    return Sorted(std::move(names));
}

std::unique_ptr<TStringList> GetTextColumnNames(TQdDbConnectionInfo& info, const std::string& tableName) {
    auto names = std::make_unique<TStringList>();
    // A table that cannot be probed simply has no text columns to offer.
    try {
        TQdQuery query(info);
        query.Open(ProbeSelect(info, tableName));
        for (int i = 0; i < query.FieldCount(); ++i)
            if (IsTextField(query.Fields(i))) names->Add(query.Fields(i).FieldName());
        names->SetSorted(true);
    } catch (const std::exception&) {
        RecoverAfterDroppedFailure(info);
    }
    return names;
}

void RecoverAfterDroppedFailure(TQdDbConnectionInfo& info) {
    // With SQLite's description, which leaves failedStatementAbortsTransaction unset and so false,
    // this does nothing.
    if (ServerKindOf(info.DbType()).connection.failedStatementAbortsTransaction && info.Connected()) info.Rollback();
}

std::string DatabaseExistsStatement(TQdDatabaseType kind, const std::string& nameMarker) {
    const TQdServerKind::Databases& databases = ServerKindOf(kind).databases;
    if (databases.exists != TQdDatabaseTest::Statement) return {};
    // The kind keeps its statement in two halves around the name; the marker, not the name, goes
    // between them, so the name itself never enters the text.
    return std::string(databases.existsBefore) + nameMarker + std::string(databases.existsAfter);
}

bool DatabaseExists(TQdDbConnectionInfo& info, const std::string& databaseName) {
    const TQdDatabaseType kind = info.DbType();
    switch (ServerKindOf(kind).databases.exists) {
        // Checks the description's own database path; `databaseName` plays no part here.
        case TQdDatabaseTest::LocalFile: return sys::FileExists(info.Database());
        case TQdDatabaseTest::Never: return false;
        // Firebird's kind answers by attaching, since a query cannot be asked before the file
        // exists.
        case TQdDatabaseTest::Attach: return DatabaseFileAttaches(info, databaseName);
        case TQdDatabaseTest::Statement: break;
        case TQdDatabaseTest::Unknown:
            throw EDatabaseError("Cannot tell whether a database exists on a server of unknown kind " +
                                 std::to_string(static_cast<int>(kind)));
    }
    // Bound, the name reaches the server unchanged whatever its quotes and backslashes,
    // also where the session reads backslashes literally.
    catalogfields::BoundQuery asked(info, {databaseName});
    // asked[0] is the marker for the single bound value, the database name.
    const TQdQuery& query = asked.Open(DatabaseExistsStatement(kind, asked[0]));
    // Exists only when there is a first row whose first value is non-NULL and above zero: a count
    // of 1 gives true, while 0, NULL or no row gives false.
    return !query.Eof() && !query.Fields(0).IsNull() && query.Fields(0).AsFloat() > 0;
}

std::unique_ptr<TStringList> GetSchemas(TQdDbConnectionInfo& info) {
    return Sorted(CreateMetadataReader(info)->GetSchemas());
}

std::unique_ptr<TStringList> GetTablenames(TQdDbConnectionInfo& info) {
    return Sorted(CreateMetadataReader(info)->GetTablenames(info.Schema()));
}

std::unique_ptr<TStringList> GetPrimaryKeys(TQdDbConnectionInfo& info, const std::string& tableName) {
    return Sorted(CreateMetadataReader(info)->GetPrimaryKeys(info.Schema(), tableName));
}

// Foreign keys, columns, indexes and triggers come back in the reader's own order, not sorted.
std::unique_ptr<TQdForeignKeys> GetForeignKeys(TQdDbConnectionInfo& info, const std::string& tableName) {
    return CreateMetadataReader(info)->GetForeignKeys(info.Schema(), tableName);
}

std::unique_ptr<TQdColumns> GetColumns(TQdDbConnectionInfo& info, const std::string& tableName) {
    return CreateMetadataReader(info)->GetColumns(info.Schema(), tableName);
}

std::unique_ptr<TQdIndexes> GetIndexes(TQdDbConnectionInfo& info, const std::string& tableName) {
    return CreateMetadataReader(info)->GetIndexes(info.Schema(), tableName);
}

std::unique_ptr<TQdTriggers> GetTriggers(TQdDbConnectionInfo& info, const std::string& tableName) {
    return CreateMetadataReader(info)->GetTriggers(info.Schema(), tableName);
}

std::unique_ptr<TStringList> GetProcedureNames(TQdDbConnectionInfo& info) {
    return Sorted(CreateMetadataReader(info)->GetProcedureNames(info.Schema()));
}

std::unique_ptr<TStringList> GetCatalogNames(TQdDbConnectionInfo& info, std::string* failure) {
    // The reader is kept in a variable so its CatalogFailure can still be read after the list; the
    // text is copied out before the reader is freed on return.
    const std::unique_ptr<TQdDbMetadata> reader = CreateMetadataReader(info);
    auto names = Sorted(reader->GetCatalogNames());
    if (failure) *failure = reader->CatalogFailure();
    return names;
}
