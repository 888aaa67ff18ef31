// Cloning tables into PostgreSQL, MariaDB and Firebird, and copying rows into them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ClonerModels.h"
#include "EveryTypeTable.h"
#include "QdCatalog.h"
#include "QdDatabaseCloner.h"
#include "QdQuery.h"
#include "ServerCases.h"
#include "SqliteTestDatabase.h"
#include "data/Field.h"
#include "data/StringList.h"

namespace {

using clonertest::kEveryType;
using clonertest::ServerCase;
using ::testing::IsEmpty;

// Each test runs once per entry of kServerCases; the instantiation at the end of the file names
// each run after its case.
class CloneToServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(CloneToServer, CreatesATableThatHoldsEveryValueOfTheSource) {
    clonertest::EveryTypeSource source;
    const auto info = clonertest::ConnectNewDatabase(GetParam(), "clone");
    TQdDatabaseCloner cloner(*info, "");
    cloner.CloneTable(source.Table(), true, true);

    // The copy reaches the mixed-case table and columns through quoted names.
    clonertest::CopyRows(source.Info(), *info, kEveryType);
    // An empty result means every copied value equals its source value.
    EXPECT_THAT(clonertest::DifferingValues(source.Info(), *info, kEveryType), IsEmpty());

    // These are the field types the destination is expected to report for each column; Amount and
    // Fine both come back as ftFMTBcd.
    const struct {
        const char* column;
        TFieldType type;
    } types[] = {{"Stamp", ftDateTime}, {"Born", ftDate},   {"Alarm", ftTime},       {"Ratio", ftFloat},
                 {"Amount", ftFMTBcd},  {"Fine", ftFMTBcd}, {"Counter", ftLargeint}, {"Active", ftBoolean},
                 {"Data", ftBlob},      {"Notes", ftMemo}};
    for (const auto& expected : types)
        EXPECT_EQ(clonertest::ProbedType(*info, kEveryType, expected.column), expected.type) << expected.column;
    TQdQuery probe(*info);
    // A one-column select of Amount shows that its scale of 4 survived the clone.
    probe.Open(GetLimitedFieldSelect(info->DbType(), info->Schema(), kEveryType, "Amount", 1));
    EXPECT_EQ(probe.Fields(0).Scale(), 4);
}

// A composite key referenced by two tables: one constraint per key, named apart.
TEST_P(CloneToServer, CreatesCompositeForeignKeysOfSeveralTablesToOneParent) {
    TQdTableInfos tables;
    const TQdTableInfo& customers = clonermodels::AddTable(
        tables, "Customers",
        {{"Region", ftInteger, 0, true, true}, {"Number", ftInteger, 0, true, true}, {"Name", ftString, 40}});
    std::vector<const TQdTableInfo*> children;
    for (const char* name : {"Orders", "Invoices"})
        children.push_back(&clonermodels::AddTable(
            tables, name, {{"Id", ftInteger, 0, true, true}, {"Region", ftInteger}, {"Number", ftInteger}},
            {{"Region", "Customers", "Region", "FK_CUSTOMER"}, {"Number", "Customers", "Number", "FK_CUSTOMER"}}));

    const auto info = clonertest::ConnectNewDatabase(GetParam(), "fkeys");
    TQdDatabaseCloner cloner(*info, "");
    cloner.CloneTable(customers, true, true);
    for (const TQdTableInfo* child : children) cloner.CloneTable(*child, true, true);

    const TQdDatabaseType kind = info->DbType();
    // Identifiers are quoted for the server's kind so that mixed-case names match the cloned ones.
    const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
    ExecuteSql("INSERT INTO " + q("Customers") + " (" + q("Region") + "," + q("Number") + ") VALUES (1, 2)", *info);
    ExecuteSql(
        "INSERT INTO " + q("Orders") + " (" + q("Id") + "," + q("Region") + "," + q("Number") + ") VALUES (1, 1, 2)",
        *info);
    // (2, 1) swaps the parent's values, so no Customers row matches the pair and Invoices' key
    // must refuse the row.
    EXPECT_ANY_THROW(ExecuteSql(
        "INSERT INTO " + q("Invoices") + " (" + q("Id") + "," + q("Region") + "," + q("Number") + ") VALUES (1, 2, 1)",
        *info));
}

// SQLite names none of its keys: a key of two columns read from it is still cloned as
// one key, which the destination accepts only whole (its parent is unique only in both
// columns together).
TEST_P(CloneToServer, ClonesACompositeKeyReadFromSqliteWhole) {
    testsupport::SqliteTestDatabase sqlite;
    sqlite.Run({"CREATE TABLE Pairs (X INTEGER NOT NULL, Y INTEGER NOT NULL, PRIMARY KEY (X, Y))",
                "CREATE TABLE Lines (Id INTEGER NOT NULL PRIMARY KEY, A INTEGER, B INTEGER, "
                "FOREIGN KEY (A, B) REFERENCES Pairs (X, Y))"});
    const auto source = sqlite.Describe();
    // The source must be open before AddTable reads the two tables' descriptions from SQLite.
    source->Open();
    TQdTableInfos tables(nullptr, source.get());
    const TQdTableInfo& parent = tables.AddTable(source->Schema(), "Pairs", false);
    const TQdTableInfo& child = tables.AddTable(source->Schema(), "Lines", false);

    const auto info = clonertest::ConnectNewDatabase(GetParam(), "sqlitekey");
    TQdDatabaseCloner cloner(*info, "");
    cloner.CloneTable(parent, true, true);
    cloner.CloneTable(child, true, true);

    const TQdDatabaseType kind = info->DbType();
    const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
    const std::string insertLine =
        "INSERT INTO " + q("Lines") + " (" + q("Id") + "," + q("A") + "," + q("B") + ") VALUES ";
    ExecuteSql("INSERT INTO " + q("Pairs") + " (" + q("X") + "," + q("Y") + ") VALUES (1, 1)", *info);
    ExecuteSql("INSERT INTO " + q("Pairs") + " (" + q("X") + "," + q("Y") + ") VALUES (2, 2)", *info);
    // This row matches the Pairs row (1, 1) and is accepted.
    ExecuteSql(insertLine + "(1, 1, 1)", *info);
    // A=2 and B=1 each appear in some Pairs row but never together, so only a key over both
    // columns refuses this row.
    EXPECT_ANY_THROW(ExecuteSql(insertLine + "(2, 1, 2)", *info));
}

// The clone run rolls back after a failure and goes on with the next table.
TEST_P(CloneToServer, GoesOnWithTheNextTableAfterAFailedCreate) {
    TQdTableInfos models;
    const TQdTableInfo& parent = clonermodels::AddTable(models, "Parents", {{"Id", ftInteger, 0, true, true}});
    const TQdTableInfo& child =
        clonermodels::AddTable(models, "Children", {{"Id", ftInteger, 0, true, true}, {"ParentId", ftInteger}},
                               {{"ParentId", "Parents", "Id"}});

    const auto info = clonertest::ConnectNewDatabase(GetParam(), "failed");
    TQdDatabaseCloner cloner(*info, "");
    // The child fails first because its key references Parents, which has not been created yet.
    EXPECT_ANY_THROW(cloner.CloneTable(child, true, true));  // its parent is not there yet
    // Rolling back discards the partial create, so the next CloneTable starts on a clean state.
    cloner.Rollback();
    cloner.CloneTable(parent, true, true);
    // Nothing of the failed attempt is left behind to refuse it now.
    cloner.CloneTable(child, true, true);
    const std::unique_ptr<TStringList> tables = GetTablenames(*info);
    std::vector<std::string> names;
    for (const std::string& name : *tables) names.push_back(name);
    // Only the two tables may exist, in any order, with no leftover from the failed attempt.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Children", "Parents"));
}

// Two tables that reference each other: the first one's key waits for the second table,
// and both keys hold afterwards.
TEST_P(CloneToServer, CreatesEveryKeyOfTablesThatReferenceEachOther) {
    TQdTableInfos models;
    const TQdTableInfo& people = clonermodels::AddTable(
        models, "People", {{"Id", ftInteger, 0, true, true}, {"TeamId", ftInteger}}, {{"TeamId", "Teams", "Id"}});
    const TQdTableInfo& teams = clonermodels::AddTable(
        models, "Teams", {{"Id", ftInteger, 0, true, true}, {"LeaderId", ftInteger}}, {{"LeaderId", "People", "Id"}});

    const auto info = clonertest::ConnectNewDatabase(GetParam(), "cycle");
    TQdDatabaseCloner cloner(*info, "");
    // This tells the cloner that Teams will be created later, so People's key to Teams is held
    // back.
    const TQdCreatedLater teamsLater = [](const std::string& name) { return name == "Teams"; };
    cloner.CloneTable(people, true, true, teamsLater);
    // People already exists, so Teams' key to People can be created straight away.
    cloner.CloneTable(teams, true, true, [](const std::string&) { return false; });
    // The statements for the held-back keys run once both tables exist.
    for (const std::string& statement : cloner.LaterForeignKeys(people, teamsLater)) ExecuteSql(statement, *info);

    const TQdDatabaseType kind = info->DbType();
    const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
    // No team has id 7, so People's delayed key must refuse this row.
    EXPECT_ANY_THROW(
        ExecuteSql("INSERT INTO " + q("People") + " (" + q("Id") + "," + q("TeamId") + ") VALUES (1, 7)", *info));
    // The refused insert is rolled back before the second probe, so that probe does not run inside
    // a failed transaction.
    cloner.Rollback();
    EXPECT_ANY_THROW(
        ExecuteSql("INSERT INTO " + q("Teams") + " (" + q("Id") + "," + q("LeaderId") + ") VALUES (1, 7)", *info));
}

// Each test instance is named after the name field of its server case.
INSTANTIATE_TEST_SUITE_P(Servers, CloneToServer, ::testing::ValuesIn(clonertest::kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
