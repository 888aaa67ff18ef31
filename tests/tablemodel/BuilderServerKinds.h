#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "QdDatabaseTypes.h"
#include "data/FieldType.h"

class TQdDbConnectionInfo;

// What the table-model builder tests need to know of a server kind: how to get a fresh
// database of it, how to write the few pieces of DDL that differ, and what its driver
// reports. The tests run once per kind of BuilderServerKinds(); a kind whose catalogue
// reader exists is added there with one entry (servers: also tabulon_requires_servers
// on the test in CMakeLists.txt).
namespace builderkinds {

// A fresh empty database, removed with the object.
class KindDatabase {
public:
    virtual ~KindDatabase() = default;
    // A description of the database with driver objects, not connected.
    virtual TQdDbConnectionInfo& Info() = 0;
    // Runs each statement and commits them.
    virtual void Run(const std::vector<std::string>& statements) = 0;
};

struct ServerKind {
    std::string name;  // in test names
    TQdDatabaseType kind;
    std::function<std::unique_ptr<KindDatabase>()> newDatabase;

    // DDL. Names are written with QuoteIdentifier of the kind, except in foreignKey.
    std::string integerType;
    std::string autoIncrementKey;  // column type and PRIMARY KEY of an auto-increment key
    std::string dateType;
    std::string blobType;
    // A table-level FOREIGN KEY clause the kind's reader understands.
    std::function<std::string(const std::string& column, const std::string& table, const std::string& foreignColumn)>
        foreignKey;
    // CREATE TRIGGER statement of a trigger `name` on `table` that does nothing harmful.
    std::function<std::string(const std::string& name, const std::string& table)> trigger;
    // A select-list expression that parses but fails when a row is read.
    std::string failingExpression;

    // What the kind's driver reports.
    TFieldType integerField;
    TFieldType textField;  // of VARCHAR(n)
    bool reportsAutoIncrement;
};

const std::vector<ServerKind>& BuilderServerKinds();

inline std::ostream& operator<<(std::ostream& out, const ServerKind& kind)
{
    return out << kind.name;
}

}  // namespace builderkinds
