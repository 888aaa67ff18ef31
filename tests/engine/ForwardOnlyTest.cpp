// Both engines' forward-only reading over SQLite files: rows are fetched as the reader
// reaches them, and nothing that would need the rows passed or the rows to come works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestFiles.h"
#include "data/Errors.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Row 3 of `kFailsAtRow3` fails as the server reaches it: abs() of the smallest integer.
// (Sorted, every row would be worked out before the first one comes.)
const char kSchema[] = "CREATE TABLE numbers (n INTEGER, word TEXT);"
                       "INSERT INTO numbers VALUES (1, 'one'), (2, 'two'), (3, NULL), (4, 'four')";
const char kFailsAtRow3[] = "SELECT n, CASE WHEN n = 3 THEN abs(-9223372036854775807 - 1) ELSE n END FROM numbers";

// One engine's query on the test file, on a connection of its own.
enum class Engine { SqlDb, Zeos };

struct SqlDbQuery : TSQLQuery {
    std::shared_ptr<TSQLConnector> connector = std::make_shared<TSQLConnector>();
};
struct ZeosQuery : TZQuery {
    std::shared_ptr<TZConnection> connection = std::make_shared<TZConnection>();
};

std::unique_ptr<TDriverDataSet> QueryOn(Engine engine, const std::string& path, const std::string& sql) {
    if (engine == Engine::SqlDb) {
        auto query = std::make_unique<SqlDbQuery>();
        query->connector->ConnectorType = "SQLite3";
        query->connector->DatabaseName = path;
        query->SetDatabase(query->connector);
        query->SQL.SetText(sql);
        return query;
    }
    auto query = std::make_unique<ZeosQuery>();
    query->connection->Protocol = "sqlite-3";
    query->connection->Database = path;
    query->SetConnection(query->connection);
    query->SQL.SetText(sql);
    return query;
}

class ForwardOnly : public ::testing::TestWithParam<Engine> {
protected:
    std::unique_ptr<TDriverDataSet> Open(const std::string& sql) {
        std::unique_ptr<TDriverDataSet> query = QueryOn(GetParam(), db_.Path(), sql);
        query->SetUniDirectional(true);
        query->Open();
        return query;
    }

    // The words read from the current row on, "-" for NULL.
    static std::vector<std::string> ReadOn(TDataSet& query) {
        std::vector<std::string> words;
        for (; !query.Eof(); query.Next())
            words.push_back(query.FieldByName("word").IsNull() ? "-" : query.FieldByName("word").AsString());
        return words;
    }

    TempDatabase db_{kSchema};
};

TEST_P(ForwardOnly, RowsArriveInOrderCountedAsTheyAreRead) {
    auto query = Open("SELECT n, word FROM numbers ORDER BY n");
    EXPECT_TRUE(query->IsUniDirectional());
    ASSERT_EQ(query->FieldCount(), 2);
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_EQ(query->RecordCount(), 1);
    EXPECT_TRUE(query->Bof());
    query->First();  // still on the first row: nothing to go back to
    EXPECT_EQ(query->FieldByName("n").AsInteger(), 1);
    query->Next();
    EXPECT_FALSE(query->Bof());
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_THAT(ReadOn(*query), ElementsAre("two", "-", "four"));
    // at the end the last row stays current, as it does when every row is held
    EXPECT_EQ(query->RecNo(), 4);
    EXPECT_EQ(query->FieldByName("n").AsInteger(), 4);
    query->Next();
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->RecordCount(), 4);

    // refreshing runs the statement again, from its first row
    query->Refresh();
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_THAT(ReadOn(*query), ElementsAre("one", "two", "-", "four"));

    // without the mode the same query holds every row again
    query->Close();
    query->SetUniDirectional(false);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 4);
    query->SetRecNo(3);
    EXPECT_TRUE(query->FieldByName("word").IsNull());
}

TEST_P(ForwardOnly, AnEmptyResultIsAtItsEndAtOnce) {
    auto query = Open("SELECT n, word FROM numbers WHERE n > 10");
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->RecNo(), 0);
    EXPECT_EQ(query->RecordCount(), 0);
    EXPECT_TRUE(query->FieldByName("word").IsNull());
    query->Next();
    EXPECT_TRUE(query->Eof());
}

TEST_P(ForwardOnly, WhatNeedsOtherRowsIsRefused) {
    auto query = Open("SELECT n, word FROM numbers ORDER BY n");
    query->Next();
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"Prior", [&] { query->Prior(); }},
        {"First", [&] { query->First(); }},
        {"Last", [&] { query->Last(); }},
        {"SetRecNo", [&] { query->SetRecNo(2); }},
        {"ReadRecord",
         [&] {
             std::vector<TVariant> values;
             query->ReadRecord(0, values);
         }},
        {"Insert", [&] { query->Insert(); }},
        {"Append", [&] { query->Append(); }},
        {"Edit", [&] { query->Edit(); }},
        {"Delete", [&] { query->Delete(); }},
        {"SetUniDirectional", [&] { query->SetUniDirectional(false); }},
    };
    for (const auto& [name, operation] : refused) {
        SCOPED_TRACE(name);
        EXPECT_THROW(operation(), EDatabaseError);
        EXPECT_EQ(query->RecNo(), 2);
        EXPECT_EQ(query->FieldByName("word").AsString(), "two");
    }
    EXPECT_THAT(ReadOn(*query), ElementsAre("two", "-", "four"));
}

// A row the server fails on raises with the server's reason, and the dataset stays on
// the row before; a failure on the first row fails Open and leaves the dataset closed.
TEST_P(ForwardOnly, ARowThatCannotBeReadRaisesAndKeepsTheRowBefore) {
    auto query = Open(kFailsAtRow3);
    query->Next();
    try {
        query->Next();
        ADD_FAILURE() << "row 3 was read";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("integer overflow"));
    }
    EXPECT_FALSE(query->Eof());
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(query->Fields(1).AsInteger(), 2);

    auto failsAtOnce = QueryOn(GetParam(), db_.Path(), "SELECT abs(-9223372036854775807 - 1) AS word");
    failsAtOnce->SetUniDirectional(true);
    EXPECT_ANY_THROW(failsAtOnce->Open());
    EXPECT_FALSE(failsAtOnce->Active());
}

INSTANTIATE_TEST_SUITE_P(Engines, ForwardOnly, ::testing::Values(Engine::SqlDb, Engine::Zeos),
                         [](const auto& info) { return std::string(info.param == Engine::SqlDb ? "SqlDb" : "Zeos"); });

// The rows still to come live on the connection: closing it, even leaving other
// datasets open, closes a forward-only one rather than let it look finished.
TEST(ForwardOnlyConnection, ClosingTheConnectionClosesTheDatasetInsteadOfEndingItsRows) {
    TempDatabase db(kSchema);
    auto query = QueryOn(Engine::SqlDb, db.Path(), "SELECT n, word FROM numbers");
    query->SetUniDirectional(true);
    query->Open();
    static_cast<SqlDbQuery&>(*query).connector->Close(false);
    EXPECT_FALSE(query->Active());
    EXPECT_THROW(query->Next(), EDatabaseError);
}

}  // namespace
