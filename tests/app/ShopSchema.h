#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "SqliteTestDatabase.h"

// The small schema the window's runs are tried on: parents and children whose names sort
// children first, a composite key, a table that references itself, two tables that
// reference each other, and mixed-case names throughout.
//
//   Customers  (Id key, Name, City)
//   Orders     (Id key, CustomerId -> Customers, Total in cents)
//   OrderLines (OrderId -> Orders, LineNo, Product) key (OrderId, LineNo)
//   Staff      (Id key, ManagerId -> Staff, Name)
//   People     (Id key, TeamId -> Teams, Name)
//   Teams      (Id key, LeaderId -> People, Title)
namespace apptest {

// A new empty database of `kind`: an SQLite file, or one on the test server of that kind.
class ShopDatabase {
public:
    ShopDatabase(TQdDatabaseType kind, const std::string& prefix);

    TQdDatabaseType Kind() const { return kind_; }
    // An SQLite file's path, or a server's database name.
    const std::string& Database() const { return database_; }
    // A description with driver objects, not connected.
    std::unique_ptr<TQdDbConnectionInfo> Describe() const;
    void Run(const std::vector<std::string>& statements) const;
    // A name in the kind's identifier quotes.
    std::string Q(const std::string& name) const;

    // Creates the schema's tables, with their keys, and fills them unless `withRows` is false.
    void CreateShop(bool withRows = true) const;
    // The rows of `table` ordered by its first column, each as its values' texts joined by
    // "|" ("NULL" for null).
    std::vector<std::string> Rows(const std::string& table, const std::vector<std::string>& columns) const;
    // The names of the tables `table` references through foreign keys, as the catalogue gives them.
    std::vector<std::string> ReferencedTables(const std::string& table) const;

private:
    TQdDatabaseType kind_;
    std::optional<testsupport::SqliteTestDatabase> file_;
    std::string database_;
};

// The columns of each schema table, in declared order.
const std::vector<std::string>& ShopColumns(const std::string& table);
// The schema's tables in the order the servers list them (alphabetical).
const std::vector<std::string>& ShopTables();
// The rows CreateShop writes, in the form Rows reads them.
std::vector<std::string> ShopRows(const std::string& table);

}  // namespace apptest
