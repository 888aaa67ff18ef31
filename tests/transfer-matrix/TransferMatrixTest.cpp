// Every ordered pair of SQLite, PostgreSQL, MariaDB and Firebird: the source table's
// description read from its catalogue, cloned onto the destination, its rows copied by
// the importer with every column mapped by name, and every value read back from the
// destination compared with the value read from the source.
//
// The comparison reads each destination value as the source column's field type, so a
// value counts as arrived when the destination gives back the same number, text, bytes,
// date or time. Where a kind cannot hold what another kind holds, the fixture keeps to
// what both hold (see CreateTransferTable): Firebird has no DECIMAL(38,10), so pairs
// with Firebird carry 18 digits in that column; SQLite's DECIMAL keeps 15 significant
// digits (it stores REAL), so an SQLite source holds, and is compared by, those.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "EveryTypeTable.h"
#include "ImportRun.h"
#include "QdDatabaseCloner.h"
#include "QdDatabaseTypes.h"
#include "QdQuery.h"
#include "QdTableInfo.h"
#include "TransferFixture.h"
#include "TransferPairs.h"
#include "data/Field.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using transfertest::KindDatabase;
using transfertest::kTransferTable;
using transfertest::TransferPair;

size_t CharacterCount(const std::string& utf8) {
    size_t count = 0;
    for (const unsigned char byte : utf8) count += (byte & 0xC0) != 0x80;
    return count;
}

// The first row as the fixture wrote it, so that a source read that already lost a
// value cannot make a lost value look arrived.
void ExpectLimitsRowWhole(TQdDbConnectionInfo& destination) {
    const TQdDatabaseType kind = destination.DbType();
    TQdQuery row(destination);
    row.Open("SELECT * FROM " + QuoteIdentifier(kind, kTransferTable) + " WHERE " + QuoteIdentifier(kind, "Id") +
             " = 1");
    ASSERT_FALSE(row.Eof());
    EXPECT_EQ(row.FieldByName("Whole").AsLargeInt(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(row.FieldByName("Big").AsLargeInt(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(row.FieldByName("Name").AsString(), transfertest::kWorldText);
    EXPECT_EQ(CharacterCount(row.FieldByName("Notes").AsString()), 70000u);
    const TBytes data = row.FieldByName("Data").AsBytes();
    EXPECT_EQ(data.data.size(), 70u);
    EXPECT_EQ(data.data.substr(0, 7), std::string("\x00\xFF\x00\x41\x7F\x80\x00", 7));
}

class TransferMatrix : public ::testing::TestWithParam<TransferPair> {};

TEST_P(TransferMatrix, EveryValueArrivesAsTheSourceHoldsIt) {
    const TransferPair& pair = GetParam();
    const KindDatabase sourceDatabase(pair.source, "matrix_from");
    transfertest::CreateTransferTable(sourceDatabase, pair.source != dtFirebirdd && pair.destination != dtFirebirdd);
    const KindDatabase destinationDatabase(pair.destination, "matrix_to");
    const auto source = sourceDatabase.Describe(pair.engine);
    const auto destination = destinationDatabase.Describe(pair.engine);
    source->Open();
    destination->Open();

    TQdTableInfos sourceTables(nullptr, source.get());
    const TQdTableInfo& table = sourceTables.AddTable(source->Schema(), kTransferTable, false);
    TQdDatabaseCloner(*destination, "").CloneTable(table, true, true);

    importtest::ImportRun run(*source, kTransferTable, *destination, kTransferTable);
    for (const std::string& column : transfertest::TransferColumns()) run.Map(column, column);
    run.Importer().Execute(true);

    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    EXPECT_EQ(run.ImportedRows().size(), 4u);
    EXPECT_THAT(clonertest::DifferingValues(*source, *destination, kTransferTable), IsEmpty());
    ExpectLimitsRowWhole(*destination);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TransferMatrix, ::testing::ValuesIn(transfertest::kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// Between two server kinds in one transaction: the rows the destination refuses (a
// duplicate key, a value longer than its column, a NULL where a value is required) are
// listed, the others arrive, and the destination holds as many rows as were reported.
TEST(TransferFailures, RefusedRowsAreListedAndTheOthersArrive) {
    const KindDatabase sourceDatabase(dtMySql, "matrix_fail_from");
    sourceDatabase.Run({"CREATE TABLE people (id INTEGER, name VARCHAR(20))",
                        "INSERT INTO people VALUES (1, 'ann'), (2, 'bob'), (1, 'dup'), (3, 'toolong'), (4, NULL),"
                        " (5, 'eve')"});
    const KindDatabase destinationDatabase(dtPostgreSql, "matrix_fail_to");
    destinationDatabase.Run({"CREATE TABLE people (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(5) NOT NULL)"});
    const auto source = sourceDatabase.Describe(deSqlDB);
    const auto destination = destinationDatabase.Describe(deSqlDB);

    importtest::ImportRun run(*source, "people", *destination, "people");
    run.Map("id", "id").Map("name", "name");
    run.Importer().Execute(false);

    const std::string insert = "INSERT INTO people(id,name) VALUES ";
    EXPECT_THAT(run.ImportedRows(),
                ElementsAre(insert + "('1','ann')", insert + "('2','bob')", insert + "('5','eve')"));
    EXPECT_THAT(run.ErrorRows(),
                ElementsAre(insert + "('1','dup')", insert + "('3','toolong')", insert + "('4',NULL)"));
    EXPECT_THAT(importtest::ReadRows(destinationDatabase.Describe(deSqlDB), "SELECT id, name FROM people ORDER BY id"),
                ElementsAre("1|ann", "2|bob", "5|eve"));
}

}  // namespace
