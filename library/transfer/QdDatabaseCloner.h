#pragma once
#include <functional>
#include <string>
#include <vector>

#include "QdDatabaseTypes.h"
#include "data/FieldType.h"

class TQdDbConnectionInfo;
class TQdTableInfo;

// Whether a table is still to be created, later in the same run. A clone of several
// tables creates them one after another, and tables that reference each other in a cycle
// cannot all come after the tables they reference: such a foreign key cannot be part of
// its table's CREATE TABLE where the server checks the referenced table there, and is
// added once the referenced table exists (TQdDatabaseCloner::LaterForeignKeys).
using TQdCreatedLater = std::function<bool(const std::string& tableName)>;

// Creates tables, and missing databases, on a destination connection: the CREATE TABLE
// text of a table description in the destination's dialect (types from
// QdClonerTypes.h, names by the rules of QdClonerNames.h), with NOT NULL, the primary
// key and, on request, one constraint per foreign key.
//
// The destination description decides the dialect at every call; it is not owned and
// must outlive the cloner.
class TQdDatabaseCloner {
public:
    // `databaseName` is the database CreateDatabase makes, unquoted.
    TQdDatabaseCloner(TQdDbConnectionInfo& dbInfo, std::string databaseName);

    TQdDbConnectionInfo& DbInfo() const { return *dbInfo_; }
    const std::string& DatabaseName() const { return databaseName_; }

    // The destination's type name for `type` (ClonedTypeName): the name that the script
    // gives a length, or a precision and scale, where the column has them.
    std::string GetFieldTypeName(TFieldType type) const;

    // The name as written after CREATE TABLE (and for columns when types are not
    // translated): [] for SQL Server, "" for Oracle, SQLite and Firebird, `` for MySQL;
    // PostgreSQL bare where the name can stand bare (NameInSql), quoted otherwise;
    // empty for the web service.
    std::string WrapIdentifier(const std::string& name) const;

    // The CREATE TABLE text for `table`; PostgreSQL's holds the key and foreign keys as
    // ALTER TABLE statements after it, each ended by ";" and a line break. With
    // `translateTypes` false the columns keep their source type names. Foreign keys to
    // tables `createdLater` names are left out where LaterForeignKeys adds them; a key
    // that is only assumed (PrimaryKeysAssumed) is never written. Changes nothing.
    // Raises EDatabaseError for a table without columns, naming the columns left out of
    // its description and why.
    std::string GenerateScript(const TQdTableInfo& table, bool createConstraints, bool translateTypes,
                               const TQdCreatedLater& createdLater = {}) const;

    // The statements, one per foreign key, that add the keys GenerateScript left out for
    // tables `createdLater` names, to be run once those tables exist. None on kinds whose
    // CREATE TABLE may name a table that does not exist yet (SQLite).
    std::vector<std::string> LaterForeignKeys(const TQdTableInfo& table, const TQdCreatedLater& createdLater) const;

    // Runs GenerateScript's text on the destination; the server's error passes on.
    // Raises EDatabaseError for a web-service destination, where no table can be made.
    void CloneTable(const TQdTableInfo& table, bool createConstraints, bool translateTypes,
                    const TQdCreatedLater& createdLater = {});

    // Creates DatabaseName on the destination server unless it exists (SQL Server,
    // MySQL and PostgreSQL, which then leave the description on it; Firebird creates the
    // file the description names in Database, SQLite an empty file there, in a folder
    // that must exist). Other kinds create nothing. Every failure passes on.
    void CreateDatabase();

    // Ends the destination's transaction after a failed CREATE, on either engine, so
    // that the next statement is not refused by an aborted transaction.
    void Rollback();

private:
    static void RefuseTableWithoutColumns(const TQdTableInfo& table);
    // Whether the key must wait until its referenced table exists.
    bool AddedLater(const std::string& referencedTable, const TQdCreatedLater& createdLater) const;
    void CreateDatabaseOnServer();
    // The database file the description names in Database, made by the driver on connecting.
    void CreateDatabaseFile();
    // An empty database file where the description's Database names it.
    void CreateEmptyDatabaseFile();

    TQdDbConnectionInfo* dbInfo_;
    std::string databaseName_;
};
