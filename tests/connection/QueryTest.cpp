/*
 * Checks TQdQuery, which forwards its SQL, navigation and field access to a dataset chosen by the
 * description's engine: a TSQLQuery under deSqlDB, a TZQuery under deZeos, a TMemDataset under
 * deBuffer and none under deNone. The parameterised tests run on a three-row SQLite file and check
 * when the query connects, that Post and ExecSQL commit at once, that a query follows driver
 * objects replaced by Assign and that the dataset is chosen again after the engine changes. The
 * plain tests cover the buffer, where the SQL text is ignored, and the no-engine case, where every
 * operation does nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QdCatalog.h"
#include "QdDbType.h"
#include "SqliteFiles.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/MemDataset.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

class QueryOnSqlite : public SqliteFiles, public ::testing::WithParamInterface<TQdDatabaseEngineType> {
protected:
    void SetUp() override {
        SqliteFiles::SetUp();
        path_ = PathOf("shop.db");
        // Three rows with ids 1 to 3, named "item 1" to "item 3" as the first test reads them.
        MakeItems(path_, 3);
        info_ = Describe(path_, GetParam());
    }

    std::string path_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

TEST_P(QueryOnSqlite, OpenConnectsFirstAndFetchesEveryRow) {
    TQdQuery query(*info_);
    // The description is still closed here; opening the query must connect it.
    ASSERT_FALSE(info_->Connected());
    query.Open("SELECT id, name AS ItemName FROM items ORDER BY id");
    EXPECT_TRUE(info_->Connected());
    // The dataset's concrete class shows which engine the query chose.
    if (GetParam() == deSqlDB)
        EXPECT_NE(dynamic_cast<TSQLQuery*>(query.GetDataset()), nullptr);
    else
        EXPECT_NE(dynamic_cast<TZQuery*>(query.GetDataset()), nullptr);
    EXPECT_EQ(query.RecordCount(), 3);
    ASSERT_EQ(query.FieldCount(), 2);
    // Fields is zero-based: index 1 is the second column, which carries its alias.
    EXPECT_EQ(query.Fields(1).FieldName(), "ItemName");

    std::string names;
    // FieldByName ignores letter case, so ITEMNAME finds the alias ItemName.
    for (; !query.Eof(); query.Next()) names += query.FieldByName("ITEMNAME").AsString() + ";";
    EXPECT_EQ(names, "item 1;item 2;item 3;");

    query.SetRecNo(2);
    EXPECT_EQ(query.RecNo(), 2);
    // FindField hands back the same object Fields does, or null for an unknown name, where
    // FieldByName raises EDatabaseError.
    EXPECT_EQ(query.FindField("itemname"), &query.Fields(1));
    EXPECT_EQ(query.FindField("missing"), nullptr);
    EXPECT_THROW(query.FieldByName("missing"), EDatabaseError);

    query.Close();
    EXPECT_FALSE(query.GetDataset()->Active());
    // Reopen runs the last statement again without it being passed anew.
    query.Reopen();
    EXPECT_EQ(query.RecordCount(), 3);
}

TEST_P(QueryOnSqlite, PostedRowIsCommittedAtOnce) {
    info_->Open();
    TQdQuery query(*info_);
    query.Open("SELECT id, name FROM items");
    query.Insert();
    query.FieldByName("id").SetAsInteger(10);
    query.FieldByName("name").SetAsString("posted");
    query.Post();
    // Applied and committed before Post returned: a rollback cannot undo it.
    info_->Rollback();
    // CommittedCount reads the file on its own, so a count of 1 shows the row was committed.
    EXPECT_EQ(CommittedCount(path_, "id = 10 AND name = 'posted'"), 1);
}

TEST_P(QueryOnSqlite, ExecSqlCommitsButAFailingOneCommitsNothing) {
    info_->Open();
    // Left uncommitted on purpose: the failing ExecSQL below must not commit it along the way.
    info_->ExecuteDirect("INSERT INTO items VALUES (20, 'pending')");
    TQdQuery query(*info_);
    query.SQL()->SetText("INSERT INTO no_such_table VALUES (1)");
    try {
        query.ExecSQL();
        FAIL() << "an INSERT into a missing table succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
    }
    // The rollback drops row 20, which proves the failed statement committed nothing.
    info_->Rollback();
    EXPECT_EQ(CommittedCount(path_, "id = 20"), 0);

    query.SQL()->SetText("UPDATE items SET name = 'renamed' WHERE id <= 2");
    query.ExecSQL();
    // Ids 1 and 2 match, so two rows are affected; the rollback after it keeps both, because
    // ExecSQL has already committed.
    EXPECT_EQ(query.RowsAffected(), 2);
    info_->Rollback();
    EXPECT_EQ(CommittedCount(path_, "name = 'renamed'"), 2);
}

TEST_P(QueryOnSqlite, FollowsDriverObjectsReplacedByAssign) {
    const std::string otherPath = PathOf("other.db");
    MakeItems(otherPath, 5);
    TQdQuery query(*info_);
    query.Open("SELECT * FROM items");
    ASSERT_EQ(query.RecordCount(), 3);

    // A weak_ptr does not keep its object alive, so expired() below shows Assign freed the old
    // driver objects instead of reusing them.
    const std::weak_ptr<TSQLConnector> oldConnector = info_->SqlConnection();
    const std::weak_ptr<TZConnection> oldZeos = info_->ZeosConnection();
    auto other = Describe(otherPath, GetParam());
    info_->Assign(*other);
    EXPECT_TRUE(oldConnector.expired());
    EXPECT_TRUE(oldZeos.expired());

    // The rows of the freed connection are gone with it; the next Open reads the new one.
    EXPECT_EQ(query.RecordCount(), 0);
    // The query now reads other.db, which holds five rows.
    query.Reopen();
    EXPECT_EQ(query.RecordCount(), 5);
    query.Insert();
    query.FieldByName("id").SetAsInteger(6);
    query.Post();
    // The posted row lands only in other.db (5 + 1 = 6); shop.db keeps its 3.
    EXPECT_EQ(CommittedCount(otherPath), 6);
    EXPECT_EQ(CommittedCount(path_), 3);
}

TEST_P(QueryOnSqlite, DescriptionMadeByAssignWorksButNeverReportsConnected) {
    // Built with false, so it starts without driver objects; after Assign its driver connection
    // works, as the check below shows.
    TQdDbConnectionInfo copy(false);
    copy.Assign(*info_);
    TQdQuery query(copy);
    query.Open("SELECT * FROM items");
    // The copy reports not connected while its driver object is connected.
    EXPECT_FALSE(copy.Connected());
    EXPECT_TRUE(GetParam() == deSqlDB ? copy.SqlConnection()->Connected() : copy.ZeosConnection()->Connected());

    query.SQL()->SetText("DELETE FROM items WHERE id = 1");
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), 1);
    // Three rows less the deleted one; ExecSQL committed the delete on the copy's connection.
    EXPECT_EQ(CommittedCount(path_), 2);
}

TEST_P(QueryOnSqlite, EngineIsChosenAtEveryOperation) {
    TQdQuery query(*info_);
    // Kept to compare with what the query hands out after the switch.
    TStringList* first = query.SQL();
    TDataSet* firstDataset = query.GetDataset();
    // Switches to whichever of the two engines this instance is not using.
    info_->SetDbEngineType(GetParam() == deSqlDB ? deZeos : deSqlDB);
    EXPECT_NE(query.SQL(), first);
    EXPECT_NE(query.GetDataset(), firstDataset);
    query.Open("SELECT * FROM items WHERE id = 2");
    EXPECT_EQ(query.RecordCount(), 1);
    // The Open went to the other engine's dataset, so the first one was never opened.
    EXPECT_FALSE(firstDataset->Active());
}

// A statement reaches the server as written: a line break inside a string literal is
// part of the value, whichever line ending it is.
TEST_P(QueryOnSqlite, LineBreaksInsideLiteralsReachTheServerUnchanged) {
    // A line feed, a CR LF pair, a carriage return alone, and several breaks with one at the end.
    const std::string values[] = {"one\ntwo", "one\r\ntwo", "one\rtwo", "\n\nend\n"};
    for (const std::string& value : values) {
        TQdQuery query(*info_);
        query.Open("SELECT '" + value + "' AS v,\n length('" + value + "') AS n");
        EXPECT_EQ(query.FieldByName("v").AsString(), value);
        // length() counts characters, all ASCII here, so a line ending rewritten on the way would
        // change n.
        EXPECT_EQ(query.FieldByName("n").AsLargeInt(), static_cast<int64_t>(value.size()));

        // Commit follows because CommittedCount only sees committed rows.
        ExecuteSql("UPDATE items SET name = '" + value + "'\nWHERE id = 1", *info_);
        info_->Commit();
        // A match on both id and length shows the stored name kept every line-break character.
        EXPECT_EQ(CommittedCount(path_, "id = 1 AND length(name) = " + std::to_string(value.size())), 1)
            << testing::PrintToString(value);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, QueryOnSqlite, ::testing::Values(deSqlDB, deZeos),
                         [](const auto& info) { return std::string(info.param == deSqlDB ? "SqlDb" : "Zeos"); });

TEST(QueryOnBuffer, IgnoresTheTextAndCountsItsRecordsAsAffected) {
    TQdDbConnectionInfo info(true);
    // deBuffer makes the query use an in-memory dataset, so neither connection nor SQL text is
    // involved.
    info.SetDbEngineType(deBuffer);
    TQdQuery query(info);
    auto* buffer = dynamic_cast<TMemDataset*>(query.GetDataset());
    ASSERT_NE(buffer, nullptr);
    // The buffer takes its columns from these definitions, not from any statement.
    buffer->SetDefinitions({TFieldDef{"Code", ftInteger}});
    query.Open("this is not SQL");
    for (int code : {7, 8}) {
        query.Insert();
        query.FieldByName("code").SetAsInteger(code);
        query.Post();
    }
    EXPECT_EQ(query.RecordCount(), 2);
    // For the buffer, RowsAffected is the record count, 2 here.
    EXPECT_EQ(query.RowsAffected(), 2);
    // ExecSQL leaves the buffer's records as they were.
    query.ExecSQL();
    EXPECT_EQ(query.RecordCount(), 2);

    ASSERT_NE(query.SQL(), nullptr);
    // The buffer keeps its own SQL list across an engine switch: under deSqlDB SQL() gives another
    // list, and back under deBuffer the text returns, stored with a CR LF ending.
    query.SQL()->SetText("kept");
    info.SetDbEngineType(deSqlDB);
    EXPECT_NE(query.SQL()->Text(), "kept\r\n");
    info.SetDbEngineType(deBuffer);
    EXPECT_EQ(query.SQL()->Text(), "kept\r\n");
}

// The web-service kind has a dataset of its own (tests/webservice-query).
TEST(QueryWithoutDataset, EngineNoneOpensNothing) {
    struct Case {
        const char* what;
        TQdDatabaseType kind;
        TQdDatabaseEngineType engine;
    };
    for (const Case& c : {Case{"no engine", dtSQLite, deNone}}) {
        TQdDbConnectionInfo info(true);
        info.SetDbType(c.kind);
        info.SetDbEngineType(c.engine);
        TQdQuery query(info);
        // With deNone, Open, ExecSQL and ApplyUpdates raise nothing; only FieldByName raises, as
        // it does for a missing field.
        EXPECT_NO_THROW(query.Open("SELECT 1")) << c.what;
        EXPECT_NO_THROW(query.ExecSQL()) << c.what;
        EXPECT_NO_THROW(query.ApplyUpdates()) << c.what;
        EXPECT_EQ(query.GetDataset(), nullptr) << c.what;
        EXPECT_EQ(query.SQL(), nullptr) << c.what;
        EXPECT_EQ(query.FieldCount(), 0) << c.what;
        EXPECT_EQ(query.RecordCount(), 0) << c.what;
        EXPECT_TRUE(query.Eof()) << c.what;
        EXPECT_EQ(query.FindField("x"), nullptr) << c.what;
        EXPECT_THROW(query.FieldByName("x"), EDatabaseError) << c.what;
        // The true flag gives the description driver objects, and neither of them was connected by
        // the calls above.
        EXPECT_FALSE(info.SqlConnection()->Connected() || info.ZeosConnection()->Connected()) << c.what;
    }
}

}  // namespace
