// The Zeos engine over SQLite files: posting sends at once, auto-commit decides when it
// is committed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestFiles.h"
#include "data/Errors.h"
#include "sys/DynamicLibrary.h"
#include "zeos/Zeos.h"

using ::testing::HasSubstr;

namespace {

// The two seed rows take ids 1 and 2. label is UNIQUE and NOT NULL, so a repeated label is
// refused. qty is DECIMAL(10,2) and reads back as a TDecimal with two places, such as "1.50".
const char kSchema[] = "CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT NOT NULL UNIQUE, qty DECIMAL(10,2));"
                       "INSERT INTO items (label, qty) VALUES ('bolt', 1.5), ('nut', 20)";

// Each test gets its own file and an unconnected TZConnection that every query it makes shares.
class ZeosEngine : public ::testing::Test {
protected:
    ZeosEngine() : db_(kSchema), connection_(std::make_shared<TZConnection>()) {
        connection_->Protocol = "sqlite-3";
        connection_->Database = db_.Path();
    }

    std::unique_ptr<TZQuery> Query(const std::string& sql) {
        auto query = std::make_unique<TZQuery>();
        query->SetConnection(connection_);
        query->SQL.SetText(sql);
        return query;
    }

    void PostLabel(TZQuery& query, const std::string& label) {
        query.Insert();
        query.FieldByName("label").SetAsString(label);
        query.Post();
    }

    // Counts through the observer connection, so only committed rows are counted.
    int64_t Committed() { return db_.Scalar("SELECT count(*) FROM items").ToInteger(); }

    TempDatabase db_;
    std::shared_ptr<TZConnection> connection_;
};

// Auto-commit is on by default, so Post sends and commits the row at once. The later Commit and
// Rollback find nothing to act on, and the count stays 3.
TEST_F(ZeosEngine, WithAutoCommitEveryPostIsCommittedAtOnce) {
    EXPECT_TRUE(connection_->AutoCommit());
    auto query = Query("SELECT * FROM \"items\" LIMIT 1");
    query->Open();
    EXPECT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName("qty").Value(), TVariant(TDecimal{"1.50"}));
    PostLabel(*query, "washer");
    EXPECT_EQ(Committed(), 3);
    query->ApplyUpdates();
    connection_->Commit();  // nothing pending in auto-commit mode
    connection_->Rollback();
    EXPECT_EQ(Committed(), 3);
    // qty was never assigned, so it is stored as NULL.
    EXPECT_EQ(db_.Scalar("SELECT qty IS NULL FROM items WHERE label = 'washer'"), TVariant(int64_t{1}));
}

TEST_F(ZeosEngine, WithoutAutoCommitCommitAndRollbackEndEachTransaction) {
    // With auto-commit off, posted and executed work stays in the open transaction. Commit makes
    // it visible, and Rollback drops it.
    connection_->SetAutoCommit(false);
    auto query = Query("SELECT * FROM items LIMIT 1");
    query->Open();
    PostLabel(*query, "washer");
    EXPECT_EQ(Committed(), 2);
    connection_->Commit();
    EXPECT_EQ(Committed(), 3);

    PostLabel(*query, "spring");
    connection_->Rollback();
    EXPECT_EQ(Committed(), 3);

    auto update = Query("UPDATE items SET qty = 0");
    update->ExecSQL();
    // Three rows: the two seed rows plus the committed "washer". The "spring" row was rolled back.
    EXPECT_EQ(update->RowsAffected(), 3);
    connection_->Commit();
    EXPECT_EQ(db_.Scalar("SELECT sum(qty) FROM items"), TVariant(int64_t{0}));

    // Switching auto-commit on commits what is pending.
    connection_->ExecuteDirect("DELETE FROM items WHERE label = 'nut'");
    connection_->SetAutoCommit(true);
    // The DELETE removed one of the three rows, and turning auto-commit on committed it, leaving
    // 2.
    EXPECT_EQ(Committed(), 2);
}

// Each row sends exactly the fields it assigned. The label-only row gets id 11, one past the
// largest id 10, and a cleared qty is stored as NULL.
TEST_F(ZeosEngine, RowsGivenEveryFieldOrSomeSendExactlyThoseValues) {
    auto query = Query("SELECT * FROM items LIMIT 1");
    query->Open();
    query->Insert();
    query->FieldByName("id").SetAsInteger(10);
    query->FieldByName("label").SetAsString("every field");
    query->FieldByName("qty").SetValue(TVariant(TDecimal{"2.25"}));
    query->Post();
    PostLabel(*query, "label only");
    query->Insert();
    query->FieldByName("id").SetAsInteger(20);
    query->FieldByName("label").SetAsString("every field again");
    query->FieldByName("qty").Clear();
    query->Post();

    EXPECT_EQ(db_.Scalar("SELECT group_concat(id || '/' || label || '/' || ifnull(qty, '-'), ',') "
                         "FROM (SELECT * FROM items WHERE id > 2 ORDER BY id)"),
              TVariant("10/every field/2.25,11/label only/-,20/every field again/-"));
}

TEST_F(ZeosEngine, RefusedPostRaisesAndKeepsTheRowForTheCaller) {
    auto query = Query("SELECT * FROM items LIMIT 1");
    query->Open();
    // A UNIQUE violation is raised from Post itself. The dataset stays in insert mode with the
    // typed label, so the caller can correct the row or cancel it.
    EXPECT_THROW(PostLabel(*query, "bolt"), drivers::DriverError);  // UNIQUE
    EXPECT_EQ(query->State(), TDataSetState::dsInsert);
    EXPECT_EQ(query->FieldByName("label").AsString(), "bolt");
    query->Cancel();
    PostLabel(*query, "pin");
    EXPECT_EQ(Committed(), 3);

    // The refused insert and the accepted one share one prepared statement, which ran twice. The
    // table name stays as written, and the column is bracket-quoted.
    auto live = LiveInserts(connection_->Native());
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].sql, "INSERT INTO items ([label]) VALUES (?)");
    EXPECT_EQ(live[0].runs, 2);
}

TEST_F(ZeosEngine, BadProtocolOrLibraryFailsAtConnectNamingIt) {
    // Empty, bad-spelled and unsupported protocols must fail at Connect and leave the connection
    // unconnected.
    for (const char* protocol : {"", "sqlite3", "firebird-2.5"}) {
        TZConnection connection;
        connection.Protocol = protocol;
        connection.Database = db_.Path();
        try {
            connection.Connect();
            ADD_FAILURE() << "connected with " << protocol;
        } catch (const EDatabaseError& e) {
            // An empty protocol must give a message containing "No protocol". Any other must give
            // one naming the protocol in double quotes.
            EXPECT_THAT(e.what(), HasSubstr(*protocol ? std::string("\"") + protocol + "\"" : "No protocol"));
        }
        EXPECT_FALSE(connection.Connected());
    }

    const std::string wrong = "/nonexistent/dir/libsqlite3.so.0";
    // A LibraryLocation that cannot be loaded raises LibraryLoadError naming the path. Clearing it
    // goes back to the default library.
    connection_->LibraryLocation = wrong;
    try {
        connection_->Connect();
        FAIL() << "the library location was not used";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr(wrong));
    }
    connection_->LibraryLocation.clear();
    connection_->Properties.SetText("CreateNewDatabase=CREATE DATABASE 'x' USER 'u' PASSWORD 'p'");
    EXPECT_NO_THROW(connection_->Connect());  // properties a driver does not know are ignored
}

// Disconnect deactivates the open query. Opening that query again reconnects by itself and fetches
// both rows.
TEST_F(ZeosEngine, DisconnectClosesItsQueries) {
    auto query = Query("SELECT * FROM items");
    query->Open();
    connection_->Disconnect();
    EXPECT_FALSE(connection_->Connected());
    EXPECT_FALSE(query->Active());
    query->Open();  // connects again
    EXPECT_EQ(query->RecordCount(), 2);
}

}  // namespace
