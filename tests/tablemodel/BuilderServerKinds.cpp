#include "BuilderServerKinds.h"

#include "QdDbConnectionInfo.h"
#include "SqliteTestDatabase.h"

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

ServerKind Sqlite()
{
    ServerKind kind;
    kind.name = "SQLite";
    kind.kind = dtSQLite;
    kind.newDatabase = [] { return std::make_unique<SqliteKindDatabase>(); };
    kind.integerType = "INTEGER";
    kind.autoIncrementKey = "INTEGER PRIMARY KEY AUTOINCREMENT";
    kind.dateType = "DATE";
    kind.blobType = "BLOB";
    // The reader takes names out of the CREATE TABLE text as they stand, brackets
    // included, so the clause names them bare.
    kind.foreignKey = [](const std::string& column, const std::string& table, const std::string& foreignColumn) {
        return "FOREIGN KEY (" + column + ") REFERENCES " + table + "(" + foreignColumn + ")";
    };
    kind.trigger = [](const std::string& name, const std::string& table) {
        return "CREATE TRIGGER " + name + " AFTER INSERT ON [" + table + "] BEGIN SELECT 1; END";
    };
    kind.failingExpression = "abs(-9223372036854775807 - 1)";  // integer overflow
    kind.integerField = ftLargeint;
    kind.textField = ftString;
    // The SQLite driver reports every integer column as ftLargeint, marking an
    // auto-increment column only by its flag.
    kind.reportsAutoIncrement = false;
    return kind;
}

}  // namespace

const std::vector<ServerKind>& BuilderServerKinds()
{
    static const std::vector<ServerKind> kinds = {Sqlite()};
    return kinds;
}

}  // namespace builderkinds
