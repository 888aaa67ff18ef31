#include "BuilderServerKinds.h"

#include "QdDbConnectionInfo.h"
#include "QdFileNames.h"
#include "ServerDescriptions.h"
#include "SqliteTestDatabase.h"
#include "TestServers.h"

namespace builderkinds {

namespace {

class SqliteKindDatabase : public KindDatabase {
public:
    TQdDbConnectionInfo& Info() override { return *info_; }
    void Run(const std::vector<std::string>& statements) override { database_.Run(statements); }

private:
    testsupport::SqliteTestDatabase database_;
    std::unique_ptr<TQdDbConnectionInfo> info_ = database_.Describe();
};

// `database` on a test server: a database name, or for Firebird a file path. The
// description's Schema is set as a user picks it, since the catalogue reads use it.
class ServerKindDatabase : public KindDatabase {
public:
    ServerKindDatabase(TQdDatabaseType kind, const testsupport::ServerSettings& server, std::string database,
                       const std::string& schema)
        : kind_(kind),
          server_(server),
          database_(std::move(database)),
          info_(testsupport::DescribeServer(kind, server, database_)) {
        info_->SetSchema(schema);
    }
    TQdDbConnectionInfo& Info() override { return *info_; }
    void Run(const std::vector<std::string>& statements) override {
        testsupport::RunOnServer(kind_, server_, database_, statements);
    }

private:
    TQdDatabaseType kind_;
    const testsupport::ServerSettings& server_;
    std::string database_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

// A named table-level key in the kind's quoting.
auto NamedForeignKey(TQdDatabaseType kind) {
    return [kind](const std::string& constraint, const std::string& column, const std::string& table,
                  const std::string& foreignColumn) {
        const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
        return "CONSTRAINT " + q(constraint) + " FOREIGN KEY (" + q(column) + ") REFERENCES " + q(table) + " (" +
               q(foreignColumn) + ")";
    };
}

ServerKind Sqlite() {
    ServerKind kind;
    kind.name = "SQLite";
    kind.kind = dtSQLite;
    kind.newDatabase = [] { return std::make_unique<SqliteKindDatabase>(); };
    kind.callerSchema = "callers_schema";  // dropped by the builder
    kind.integerType = "INTEGER";
    kind.autoIncrementKey = "INTEGER PRIMARY KEY AUTOINCREMENT";
    kind.dateType = "DATE";
    kind.blobType = "BLOB";
    // The reader takes names out of the CREATE TABLE text as they stand, brackets
    // included, so the clause names them bare; it lists keys in the text's order.
    kind.foreignKey = [](const std::string&, const std::string& column, const std::string& table,
                         const std::string& foreignColumn) {
        return "FOREIGN KEY (" + column + ") REFERENCES " + table + "(" + foreignColumn + ")";
    };
    kind.trigger = [](const std::string& name, const std::string& table) {
        return std::vector<std::string>{"CREATE TRIGGER " + name + " AFTER INSERT ON [" + table +
                                        "] BEGIN SELECT 1; END"};
    };
    kind.failingExpression = "abs(-9223372036854775807 - 1)";  // integer overflow
    kind.integerField = ftLargeint;
    kind.textField = ftString;
    kind.textTypeName = "varchar";
    // The SQLite driver reports every integer column as ftLargeint, marking an
    // auto-increment column only by its flag.
    kind.reportsAutoIncrement = false;
    kind.missingTableRaises = false;
    return kind;
}

ServerKind PostgreSql() {
    ServerKind kind;
    kind.name = "PostgreSQL";
    kind.kind = dtPostgreSql;
    kind.newDatabase = [] {
        return std::make_unique<ServerKindDatabase>(dtPostgreSql, testsupport::PostgreSql(),
                                                    testsupport::NewPostgreSqlDatabase("builder"), "public");
    };
    kind.callerSchema = "public";  // the description's Schema, as the main window passes it
    kind.integerType = "INTEGER";
    kind.autoIncrementKey = "SERIAL PRIMARY KEY";
    kind.dateType = "DATE";
    kind.blobType = "BYTEA";
    kind.foreignKey = NamedForeignKey(dtPostgreSql);
    kind.trigger = [](const std::string& name, const std::string& table) {
        const std::string function = QuoteIdentifier(dtPostgreSql, name + "_does_nothing");
        return std::vector<std::string>{
            "CREATE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$",
            "CREATE TRIGGER " + name + " AFTER INSERT ON " + QuoteIdentifier(dtPostgreSql, table) +
                " FOR EACH ROW EXECUTE FUNCTION " + function + "()"};
    };
    // Depends on the row, so the planner cannot fold it away before the row is read.
    kind.failingExpression = "1 / (length(\"Code\") - 1)";
    kind.integerField = ftInteger;
    kind.textField = ftString;
    kind.textTypeName = "character varying";  // information_schema's name
    kind.reportsAutoIncrement = true;         // a SERIAL column, by its sequence default
    kind.missingTableRaises = false;
    return kind;
}

ServerKind MariaDb() {
    ServerKind kind;
    kind.name = "MariaDB";
    kind.kind = dtMySql;
    kind.newDatabase = [] {
        const std::string database = testsupport::NewMariaDbDatabase("builder");
        return std::make_unique<ServerKindDatabase>(dtMySql, testsupport::MariaDb(), database, database);
    };
    kind.callerSchema = "callers_schema";  // the probes name no schema
    kind.integerType = "INT";
    kind.autoIncrementKey = "INT AUTO_INCREMENT PRIMARY KEY";
    kind.dateType = "DATE";
    kind.blobType = "BLOB";
    kind.foreignKey = NamedForeignKey(dtMySql);
    kind.trigger = [](const std::string& name, const std::string& table) {
        return std::vector<std::string>{"CREATE TRIGGER " + name + " AFTER INSERT ON " +
                                        QuoteIdentifier(dtMySql, table) + " FOR EACH ROW SET @fired = 1"};
    };
    // Division by zero gives NULL here; a scalar subquery of two rows is an error.
    kind.failingExpression = "(SELECT 1 UNION ALL SELECT 2)";
    kind.integerField = ftInteger;
    kind.textField = ftString;
    kind.textTypeName = "varchar";
    kind.reportsAutoIncrement = true;
    kind.missingTableRaises = true;  // SHOW KEYS of a missing table is an error
    return kind;
}

ServerKind Firebird() {
    ServerKind kind;
    kind.name = "Firebird";
    kind.kind = dtFirebirdd;
    kind.newDatabase = [] {
        const std::string path = testsupport::NewFirebirdDatabase("builder");
        return std::make_unique<ServerKindDatabase>(dtFirebirdd, testsupport::Firebird(), path, ExtractFileName(path));
    };
    kind.callerSchema = "callers_schema";  // the probes name no schema
    kind.integerType = "INTEGER";
    kind.autoIncrementKey = "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    kind.dateType = "DATE";
    kind.blobType = "BLOB SUB_TYPE BINARY";
    kind.foreignKey = NamedForeignKey(dtFirebirdd);
    kind.trigger = [](const std::string& name, const std::string& table) {
        return std::vector<std::string>{"CREATE TRIGGER " + name + " FOR " + QuoteIdentifier(dtFirebirdd, table) +
                                        " AFTER INSERT AS BEGIN END"};
    };
    kind.failingExpression = "1 / (CHAR_LENGTH(\"Code\") - 1)";
    kind.integerField = ftInteger;
    kind.textField = ftString;
    kind.textTypeName = "varchar";
    kind.reportsAutoIncrement = true;  // an identity column
    kind.missingTableRaises = false;
    return kind;
}

}  // namespace

const std::vector<ServerKind>& BuilderServerKinds() {
    static const std::vector<ServerKind> kinds = {Sqlite(), PostgreSql(), MariaDb(), Firebird()};
    return kinds;
}

}  // namespace builderkinds
