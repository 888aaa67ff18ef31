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
// on the test in CMakeLists.txt). Where kinds differ, the difference is the kind's own
// behaviour and is stated here, so every kind runs the same tests.
namespace builderkinds {

// A fresh empty database of its own. A SQLite file goes with the object; a server
// database goes with the test servers at the end of the run.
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
    // The schema a caller passes to AddTable. The catalogue reads use the description's
    // Schema whatever it is, but the column probes of a kind that names schemas in its
    // SELECTs go to this one, so there it must be where the tables are.
    std::string callerSchema;

    // DDL. Names are written with QuoteIdentifier of the kind, except in foreignKey.
    std::string integerType;
    std::string autoIncrementKey;  // column type and PRIMARY KEY of an auto-increment key
    std::string dateType;
    std::string blobType;
    // A table-level FOREIGN KEY clause the kind's reader understands. Readers that list
    // keys by constraint name get `constraint`, which sorts in the order of declaration.
    std::function<std::string(const std::string& constraint, const std::string& column, const std::string& table,
                              const std::string& foreignColumn)>
        foreignKey;
    // Statements that create a trigger `name` on `table` that does nothing harmful.
    std::function<std::vector<std::string>(const std::string& name, const std::string& table)> trigger;
    // A select-list expression of a view on Region, one row ('N', 'North'), that the
    // server accepts in CREATE VIEW but fails on when the row is read.
    std::string failingExpression;

    // What the kind's driver reports.
    TFieldType integerField;
    TFieldType textField;       // of VARCHAR(n)
    std::string textTypeName;   // the reader's type name of VARCHAR(n), lower-cased
    bool reportsAutoIncrement;  // an auto-increment key as ftAutoInc
    // Whether reading the primary keys of a table that does not exist fails (so AddTable
    // raises), rather than finding none.
    bool missingTableRaises;
};

const std::vector<ServerKind>& BuilderServerKinds();

inline std::ostream& operator<<(std::ostream& out, const ServerKind& kind) { return out << kind.name; }

}  // namespace builderkinds
