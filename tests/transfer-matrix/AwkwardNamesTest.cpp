// Names that only quoting keeps whole, over every ordered pair: a table and columns
// whose names hold a space, a double quote, a back quote, a "]", a semicolon with SQL
// after it, a reserved word and mixed case are cloned and copied, and arrive under
// their own names with their values. A name that quoted badly would end its quotes
// early and run the rest as SQL: the destination's table "Victim" must survive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EveryTypeTable.h"
#include "ImportRun.h"
#include "QdCatalog.h"
#include "QdDatabaseCloner.h"
#include "QdDatabaseTypes.h"
#include "QdTableInfo.h"
#include "TransferFixture.h"
#include "TransferPairs.h"
#include "data/StringList.h"

namespace {

using testing::Contains;
using testing::ElementsAreArray;
using testing::IsEmpty;
using transfertest::KindDatabase;
using transfertest::TransferPair;

// At most 31 bytes each, Firebird's limit for a name.
const char kAwkwardTable[] = "Odd \"Tab`le]; Select";
const std::vector<std::string> kAwkwardColumns = {
    "Id",    "Two Words", "Say \"Hi\"", "Back`Tick", "b]r", "x\"; DROP TABLE Victim; --", "y`; DROP TABLE Victim; --",
    "Order", "select",    "MiXed",
};
// Text with the same signs, which as a value must stay a value.
const char kAwkwardText[] = "it''s; \"q\" `b` ]";

std::vector<std::string> Names(const TQdFieldInfos& fields) {
    std::vector<std::string> names;
    for (int i = 0; i < fields.Count(); ++i) names.push_back(fields[i].FieldName);
    return names;
}

void CreateAwkwardTable(const KindDatabase& database) {
    const TQdDatabaseType kind = database.Kind();
    const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
    std::string create = "CREATE TABLE " + q(kAwkwardTable) + " (" + q("Id") + " INTEGER NOT NULL PRIMARY KEY";
    std::string columns = q("Id");
    std::string values = "1";
    for (size_t i = 1; i < kAwkwardColumns.size(); ++i) {
        create += ", " + q(kAwkwardColumns[i]) + " VARCHAR(40)";
        columns += ", " + q(kAwkwardColumns[i]);
        values += std::string(", '") + kAwkwardText + "'";
    }
    const std::string insert = "INSERT INTO " + q(kAwkwardTable) + " (";
    database.Run({create + ")", insert + columns + ") VALUES (" + values + ")",
                  insert + q("Id") + ", " + q("Order") + ") VALUES (2, 'second')"});
}

class AwkwardNames : public ::testing::TestWithParam<TransferPair> {};

TEST_P(AwkwardNames, ArriveUnderTheirOwnNamesWithTheirValues) {
    const TransferPair& pair = GetParam();
    const KindDatabase sourceDatabase(pair.source, "names_from");
    CreateAwkwardTable(sourceDatabase);
    const KindDatabase destinationDatabase(pair.destination, "names_to");
    destinationDatabase.Run({"CREATE TABLE Victim (id INTEGER)"});
    const auto source = sourceDatabase.Describe(pair.engine);
    const auto destination = destinationDatabase.Describe(pair.engine);
    source->Open();
    destination->Open();

    TQdTableInfos sourceTables(nullptr, source.get());
    const TQdTableInfo& table = sourceTables.AddTable(source->Schema(), kAwkwardTable, false);
    EXPECT_THAT(table.DroppedColumnLines(), IsEmpty());
    EXPECT_THAT(Names(table.AllFields()), ElementsAreArray(kAwkwardColumns));
    TQdDatabaseCloner(*destination, "").CloneTable(table, true, true);

    importtest::ImportRun run(*source, kAwkwardTable, *destination, kAwkwardTable);
    for (const std::string& column : kAwkwardColumns) run.Map(column, column);
    run.Importer().Execute(false);
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    EXPECT_EQ(run.ImportedRows().size(), 2u);
    EXPECT_THAT(run.Importer().DroppedColumns(), IsEmpty());

    TQdTableInfos destinationTables(nullptr, destination.get());
    const TQdTableInfo& arrived = destinationTables.AddTable(destination->Schema(), kAwkwardTable, false);
    EXPECT_THAT(Names(arrived.AllFields()), ElementsAreArray(kAwkwardColumns));
    EXPECT_THAT(clonertest::DifferingValues(*source, *destination, kAwkwardTable), IsEmpty());
    const std::unique_ptr<TStringList> tableList = GetTablenames(*destination);
    const std::vector<std::string> tables(tableList->begin(), tableList->end());
    EXPECT_THAT(tables, Contains(kAwkwardTable));
    EXPECT_THAT(tables, Contains(testing::AnyOf("Victim", "victim", "VICTIM")));
}

INSTANTIATE_TEST_SUITE_P(Pairs, AwkwardNames, ::testing::ValuesIn(transfertest::kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
