/*
 * Builds table descriptions by hand with AddTable, has TQdSqlGenerator write the display SELECT
 * (kind 0) for them, and runs that text through TQdQuery on a SQLite test database. The fixture's
 * constructor creates Customer with one row (Id 1, 'Ann') and Orders with three: one that matches
 * it, one whose CustomerId is NULL and one that points at the missing Id 99. Tests may add tables
 * of their own before calling Rows, which maps each returned Id to the display column's text.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "GeneratorModels.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdSqlGenerator.h"
#include "QdTableInfo.h"
#include "SqliteTestDatabase.h"
#include "data/Field.h"
#include "data/StringList.h"

// The display SELECT run on a real server: every row of the table comes back, whatever
// its references hold.
namespace {

using namespace generatormodels;

class DisplaySelectOnSqlite : public ::testing::Test {
protected:
    DisplaySelectOnSqlite() {
        database.Run({"CREATE TABLE Customer (Id INTEGER PRIMARY KEY, Name VARCHAR(40))",
                      "INSERT INTO Customer VALUES (1, 'Ann')",
                      "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, CustomerId INTEGER, Amount INTEGER)",
                      "INSERT INTO Orders VALUES (1, 1, 10), (2, NULL, 20), (3, 99, 30)"});
    }

    // Id -> the display column's text ("NULL" for none) of every row the SELECT returns.
    std::map<int, std::string> Rows(TQdTableInfo& table, const std::string& displayColumn) {
        // Kind 0 is the display SELECT; Text() joins the generator's items into one statement.
        const std::string sql = TQdSqlGenerator(*info).GenerateQuery(table, 0)->Text();
        TQdQuery query(*info);
        query.Open(sql);
        std::map<int, std::string> rows;
        for (; !query.Eof(); query.Next()) {
            const TField& shown = query.FieldByName(displayColumn);
            // Keyed by Id, so a row the join returned twice would show up once, with the last
            // value read.
            rows[query.FieldByName("Id").AsInteger()] = shown.IsNull() ? "NULL" : shown.AsString();
        }
        return rows;
    }

    testsupport::SqliteTestDatabase database;
    // Declared after database and before tables, because members initialise in declaration order:
    // Describe needs the database, and tables keeps info.get().
    std::unique_ptr<TQdDbConnectionInfo> info = database.Describe();
    TQdTableInfos tables{nullptr, info.get()};
};

TEST_F(DisplaySelectOnSqlite, RowsWithNullOrUnmatchedReferencesAreKept) {
    TQdTableInfo& orders = AddTable(tables, "Orders", {{"Id", kKey}, {"CustomerId", kReference}, {"Amount"}},
                                    {{"CustomerId", "Customer", "Id", "Name"}});
    // Row 2 has a NULL reference and row 3 refers to Id 99, which Customer lacks; both survive
    // with a NULL display value, which an inner join would have dropped.
    EXPECT_EQ(Rows(orders, "CustomerName"), (std::map<int, std::string>{{1, "Ann"}, {2, "NULL"}, {3, "NULL"}}));
}

TEST_F(DisplaySelectOnSqlite, SelfReferencedRootRowsAreKept) {
    database.Run({"CREATE TABLE Employee (Id INTEGER PRIMARY KEY, Name VARCHAR(40), ManagerId INTEGER)",
                  "INSERT INTO Employee VALUES (1, 'Boss', NULL), (2, 'Ann', 1)"});
    TQdTableInfo& employee = AddTable(tables, "Employee", {{"Id", kKey}, {"Name"}, {"ManagerId"}},
                                      {{"ManagerId", "Employee", "Id", "Name"}});
    // A self-reference gets a join but no display line, so Name here is the Employee's own column;
    // the Boss row, whose ManagerId is NULL, is kept.
    EXPECT_EQ(Rows(employee, "Name"), (std::map<int, std::string>{{1, "Boss"}, {2, "Ann"}}));
}

TEST_F(DisplaySelectOnSqlite, TablesWhoseAliasCannotStandInSqlStillRun) {
    // These names give aliases that the generator swaps for t0; each pass creates its own table
    // and reuses the fixture's Customer.
    for (const std::string name : {"1st", "OrderRows", "_x"}) {
        SCOPED_TRACE(name);
        database.Run({"CREATE TABLE [" + name + "] (Id INTEGER PRIMARY KEY, CustomerId INTEGER)",
                      "INSERT INTO [" + name + "] VALUES (1, 1), (2, NULL)"});
        TQdTableInfo& table = AddTable(tables, name, {{"Id", kKey}, {"CustomerId", kReference}},
                                       {{"CustomerId", "Customer", "Id", "Name"}});
        EXPECT_EQ(Rows(table, "CustomerName"), (std::map<int, std::string>{{1, "Ann"}, {2, "NULL"}}));
    }
}

}  // namespace
