// Cloning a real table into an SQLite database, on both access engines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ClonerModels.h"
#include "EveryTypeTable.h"
#include "QdDatabaseCloner.h"
#include "QdQuery.h"
#include "SqliteTestDatabase.h"

namespace {

using clonertest::kEveryType;
using ::testing::IsEmpty;

// Parameterised by access engine: INSTANTIATE_TEST_SUITE_P below runs every test once per engine,
// and GetParam picks the engine the destination is described for.
class CloneToSqlite : public ::testing::TestWithParam<TQdDatabaseEngineType> {
protected:
    // Declared before info_, so it is built first; members are initialised in declaration order,
    // and info_'s initialiser calls destination_.Describe.
    testsupport::SqliteTestDatabase destination_{"copy.db"};
    std::unique_ptr<TQdDbConnectionInfo> info_ = destination_.Describe(GetParam());
};

TEST_P(CloneToSqlite, CreatesATableThatHoldsEveryValueOfTheSource) {
    clonertest::EveryTypeSource source;
    info_->Open();
    TQdDatabaseCloner cloner(*info_, "");
    cloner.CloneTable(source.Table(), true, true);

    // The clone is filled from the source and compared value by value, so an empty list means
    // every value survived the copy.
    clonertest::CopyRows(source.Info(), *info_, kEveryType);
    EXPECT_THAT(clonertest::DifferingValues(source.Info(), *info_, kEveryType), IsEmpty());
    // ProbedType reports the type a column reads back as on the destination, tying each source
    // column to the field type its clone must give.
    EXPECT_EQ(clonertest::ProbedType(*info_, kEveryType, "Stamp"), ftDateTime);
    EXPECT_EQ(clonertest::ProbedType(*info_, kEveryType, "Born"), ftDate);
    EXPECT_EQ(clonertest::ProbedType(*info_, kEveryType, "Alarm"), ftTime);
    EXPECT_EQ(clonertest::ProbedType(*info_, kEveryType, "Ratio"), ftFloat);
    EXPECT_EQ(clonertest::ProbedType(*info_, kEveryType, "Fine"), ftMemo);  // 30 digits: exact only as text
    EXPECT_EQ(clonertest::ProbedType(*info_, kEveryType, "Data"), ftBlob);
}

TEST_P(CloneToSqlite, GoesOnWithTheNextTableAfterAFailedCreate) {
    TQdTableInfos tables;
    const TQdTableInfo& first = clonermodels::AddTable(tables, "first", {{"id", ftInteger, 0, true, true}});
    const TQdTableInfo& second = clonermodels::AddTable(tables, "second", {{"id", ftInteger, 0, true, true}});
    TQdDatabaseCloner cloner(*info_, "");
    cloner.CloneTable(first, true, true);
    // Cloning "first" again must throw; the test then calls Rollback and expects the next create
    // on the same cloner to work.
    EXPECT_ANY_THROW(cloner.CloneTable(first, true, true));  // it exists now
    cloner.Rollback();
    cloner.CloneTable(second, true, true);

    TQdQuery probe(*info_);
    // The query opens only if "second" was created after the failed create.
    EXPECT_NO_THROW(probe.Open("SELECT id FROM second"));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CloneToSqlite, ::testing::Values(deSqlDB, deZeos));

}  // namespace
