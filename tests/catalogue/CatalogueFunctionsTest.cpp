/*
 * Tests the free catalogue functions and the metadata reader factory. Most tests use an SQLite
 * file that SqliteTestDatabase makes for each test. Name lists come back sorted and stay sorted
 * when added to. Record lists keep the reader's order. A failure is swallowed by the text-column
 * filter but passed on by ExecuteSql and by GetColumnNames. Other tests check the database-exists
 * statement for each kind, and that constructing a reader switches a description to the reader's
 * own kind without connecting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QdDbType.h"
#include "QdFirebirdMetadata.h"
#include "QdMssqlMetadata.h"
#include "QdMySqlMetadata.h"
#include "QdOracleMetadata.h"
#include "QdPostgresMetadata.h"
#include "QdSqliteMetadata.h"
#include "QdWebserviceMetadata.h"
#include "SqliteTestDatabase.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

using testsupport::SqliteTestDatabase;

// Copies the list into a vector in its current order.
std::vector<std::string> Items(const TStringList& list) { return list.Items(); }

// Table b's key (b, A) is in another order than its columns b, A, c. A table named A sits beside b
// and c. Table c has a foreign key, an index and a trigger for the record-list tests.
class CatalogueOnSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        db_.Run({"CREATE TABLE b (b INTEGER, A VARCHAR(10), c TEXT, PRIMARY KEY (b, A))", "CREATE TABLE A (x)",
                 "CREATE TABLE c (id INTEGER PRIMARY KEY, b_ref INTEGER REFERENCES b(b))",
                 "CREATE INDEX ix_c ON c (b_ref)", "CREATE TRIGGER tr_c AFTER INSERT ON c BEGIN SELECT 1; END"});
        info_ = db_.Describe();
    }

    SqliteTestDatabase db_{"shop.db"};
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

// Add on a sorted list inserts "aa" in place; appending would put it last. The column names and
// key names come back sorted, A then b, while the table's key order is b, A.
TEST_F(CatalogueOnSqlite, NameListsAreSortedWithoutRegardToCaseAndStaySorted) {
    const auto tables = GetTablenames(*info_);
    EXPECT_EQ(Items(*tables), (std::vector<std::string>{"A", "b", "c"}));
    ASSERT_TRUE(tables->Sorted());
    tables->Add("aa");
    EXPECT_EQ(Items(*tables), (std::vector<std::string>{"A", "aa", "b", "c"}));

    EXPECT_EQ(Items(*GetColumnNames(*info_, "b")), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(Items(*GetPrimaryKeys(*info_, "b")), (std::vector<std::string>{"A", "b"}));
    for (const auto& list : {GetColumnNames(*info_, "b"), GetPrimaryKeys(*info_, "b"), GetSchemas(*info_),
                             GetCatalogNames(*info_), GetProcedureNames(*info_)})
        EXPECT_TRUE(list->Sorted());
    // For the file shop.db the only schema is "shop", and the only catalog name is the file's
    // path.
    EXPECT_EQ(Items(*GetSchemas(*info_)), (std::vector<std::string>{"shop"}));
    EXPECT_EQ(Items(*GetCatalogNames(*info_)), (std::vector<std::string>{db_.Path()}));
    EXPECT_TRUE(GetProcedureNames(*info_)->IsEmpty());
}

// Record lists are not sorted: the columns come back b, A, c, as the table declares them.
TEST_F(CatalogueOnSqlite, RecordListsKeepTheReadersOrder) {
    const auto columns = GetColumns(*info_, "b");
    ASSERT_EQ(columns->Count(), 3);
    EXPECT_EQ((*columns)[0].ColumnName, "b");
    EXPECT_EQ((*columns)[1].ColumnName, "A");
    EXPECT_EQ((*columns)[2].ColumnName, "c");

    const auto indexes = GetIndexes(*info_, "c");
    ASSERT_EQ(indexes->Count(), 1);
    EXPECT_EQ((*indexes)[0].IndexName, "ix_c");
    const auto triggers = GetTriggers(*info_, "c");
    ASSERT_EQ(triggers->Count(), 1);
    EXPECT_EQ((*triggers)[0].Name, "tr_c");
}

// Foreign key records carry the description's schema, set here to "main", on both the referencing
// and the referenced side.
TEST_F(CatalogueOnSqlite, ReadersAreGivenTheDescriptionsSchema) {
    info_->SetSchema("main");
    const auto keys = GetForeignKeys(*info_, "c");
    ASSERT_EQ(keys->Count(), 1);
    EXPECT_EQ((*keys)[0].Schema, "main");
    EXPECT_EQ((*keys)[0].ForeignSchema, "main");
    EXPECT_EQ((*keys)[0].ForeignTableName, "b");
}

// Only the VARCHAR and NVARCHAR columns count, sorted a then z. A missing table gives an empty
// text-column list, while GetColumnNames throws for the same table. A web-service description also
// gives none.
TEST_F(CatalogueOnSqlite, TextColumnsAreTheStringTypedOnesAndAFailureGivesNone) {
    db_.Run({"CREATE TABLE mixed (z VARCHAR(10), n INTEGER, t TEXT, a NVARCHAR(5), d DATE, m BLOB)"});
    EXPECT_EQ(Items(*GetTextColumnNames(*info_, "mixed")), (std::vector<std::string>{"a", "z"}));
    EXPECT_TRUE(GetTextColumnNames(*info_, "mixed")->Sorted());

    EXPECT_TRUE(GetTextColumnNames(*info_, "missing")->IsEmpty());
    EXPECT_THROW(GetColumnNames(*info_, "missing"), std::runtime_error);

    TQdDbConnectionInfo webService(true);
    webService.SetDbType(dtWebService);
    EXPECT_TRUE(GetTextColumnNames(webService, "mixed")->IsEmpty());
}

// For SQLite the answer depends on the description's file, not on the name asked. Asking about a
// missing file returns false and does not create the file.
TEST_F(CatalogueOnSqlite, ExistenceOfAnSqliteDatabaseIsTheFileAndAskingCreatesNothing) {
    EXPECT_TRUE(DatabaseExists(*info_, "any name"));
    const std::string missing = db_.PathOf("missing.db");
    const auto other = testsupport::DescribeSqlite(missing);
    EXPECT_FALSE(DatabaseExists(*other, "missing.db"));
    EXPECT_FALSE(std::filesystem::exists(missing));

    TQdDbConnectionInfo webService(true);
    webService.SetDbType(dtWebService);
    EXPECT_FALSE(DatabaseExists(webService, "shop"));
}

class ExecuteSqlOnSqlite : public CatalogueOnSqlite, public ::testing::WithParamInterface<TQdDatabaseEngineType> {};

// The insert goes through the engine under test. A second description with the default engine then
// counts the rows, and sees the row only if ExecuteSql committed it. A failing statement reaches
// the caller as std::runtime_error.
TEST_P(ExecuteSqlOnSqlite, CommitsItsStatementAndPassesAFailureOn) {
    const auto info = db_.Describe(GetParam());
    ExecuteSql("INSERT INTO A VALUES (42)", *info);
    // Another connection sees only committed work.
    const auto reader = db_.Describe();
    TQdQuery query(*reader);
    query.Open("SELECT COUNT(*) AS n FROM A WHERE x = 42");
    EXPECT_EQ(query.FieldByName("n").AsInteger(), 1);

    EXPECT_THROW(ExecuteSql("INSERT INTO missing VALUES (1)", *info), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ExecuteSqlOnSqlite, ::testing::Values(deSqlDB, deZeos));

// The marker passed in is placed where the database name goes. Kinds that are not asked by a query
// get an empty statement.
TEST(DatabaseExistsStatement, AsksForTheNameBoundToItsMarker) {
    struct Case {
        TQdDatabaseType kind;
        std::string statement;
    };
    const std::vector<Case> cases = {
        {dtMsSql, "if DB_ID(?) IS NOT NULL BEGIN SELECT 1 END ELSE BEGIN SELECT 0 END;"},
        {dtOracle, "SELECT COUNT(*) FROM V$DATABASE WHERE NAME = ?"},
        {dtMySql, "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?;"},
        {dtFirebirdd, ""},  // a file: asked by attaching it, not by a query
        {dtPostgreSql, "SELECT COUNT(*) FROM pg_database WHERE datname = ?;"},
        {dtSQLite, ""},
        {dtWebService, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DatabaseExistsStatement(c.kind, "?"), c.statement) << c.kind;
}

// One kind's reader: how to make it directly, and whether a reader is one.
struct KindReader {
    TQdDatabaseType kind;
    // Builds the reader directly through its constructor, bypassing CreateMetadataReader.
    std::unique_ptr<TQdDbMetadata> (*make)(TQdDbConnectionInfo&);
    // Checks the reader's dynamic type with dynamic_cast.
    bool (*isOwn)(const TQdDbMetadata*);
    // Whether the kind is reached through the engines' connections, which the reader
    // then sets up for it (the web service is reached over HTTP instead).
    bool throughEngines = true;
};

// Captureless lambdas convert to plain function pointers, which is why KindReader can hold them as
// fields. Each Reader gets its own pair of lambdas.
template <typename Reader>
KindReader ReaderOf(TQdDatabaseType kind, bool throughEngines = true) {
    return {kind,
            [](TQdDbConnectionInfo& info) -> std::unique_ptr<TQdDbMetadata> { return std::make_unique<Reader>(info); },
            [](const TQdDbMetadata* reader) { return dynamic_cast<const Reader*>(reader) != nullptr; }, throughEngines};
}

// First checks that the factory returns each kind's own reader class. Then it builds each reader
// on a description of a different kind. The description must switch to the reader's kind, get that
// kind's SQLdb connector type and Zeos protocol, and still have both connections unconnected.
TEST(MetadataReaderFactory, GivesEveryKindItsOwnReaderWhichTakesTheDescriptionToItsKind) {
    const std::vector<KindReader> readers = {
        ReaderOf<TQdMssqlMetadata>(dtMsSql),
        ReaderOf<TQdOracleMetadata>(dtOracle),
        ReaderOf<TQdMySqlMetadata>(dtMySql),
        ReaderOf<TQdSqliteMetadata>(dtSQLite),
        ReaderOf<TQdFirebirdMetadata>(dtFirebirdd),
        ReaderOf<TQdPostgresMetadata>(dtPostgreSql),
        ReaderOf<TQdClientWebService>(dtWebService, false),
    };
    for (const KindReader& r : readers) {
        TQdDbConnectionInfo info(true);
        info.SetDbType(r.kind);
        EXPECT_TRUE(r.isOwn(CreateMetadataReader(info).get())) << r.kind;

        TQdDbConnectionInfo other(true);
        // A starting kind that differs from the reader's kind, so the DbType check can pass only
        // if the constructor changed the kind.
        other.SetDbType(r.kind == dtSQLite ? dtMsSql : dtSQLite);
        const auto reader = r.make(other);
        EXPECT_EQ(other.DbType(), r.kind);
        if (r.throughEngines) {
            EXPECT_EQ(other.SqlConnection()->ConnectorType, GetSqlDbConnectorType(r.kind)) << r.kind;
            EXPECT_EQ(other.ZeosConnection()->Protocol, GetZeosProtocol(r.kind)) << r.kind;
        }
        EXPECT_FALSE(other.SqlConnection()->Connected()) << r.kind << ": making a reader connects nothing";
        EXPECT_FALSE(other.ZeosConnection()->Connected()) << r.kind;
    }
}

// A kind value the factory does not know raises EDatabaseError, and its message contains the
// number. The free functions that go through the factory raise the same error.
TEST(MetadataReaderFactory, RefusesAnUnknownKindByName) {
    TQdDbConnectionInfo info;
    info.SetDbType(static_cast<TQdDatabaseType>(9));
    try {
        CreateMetadataReader(info);
        ADD_FAILURE() << "no error for kind 9";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("9"), std::string::npos) << e.what();
    }

    TQdDbConnectionInfo unknown;
    unknown.SetDbType(static_cast<TQdDatabaseType>(9));
    EXPECT_THROW(GetTablenames(unknown), EDatabaseError);
    EXPECT_THROW(DatabaseExists(unknown, "db"), EDatabaseError);
}

// A reader from the factory works on the SQLite file directly; an empty schema still lists the
// table t.
TEST(MetadataReaderFactory, MakesTheSqliteReaderOnTheDescription) {
    SqliteTestDatabase db;
    db.Run({"CREATE TABLE t (a)"});
    const auto info = db.Describe();
    const auto reader = CreateMetadataReader(*info);
    EXPECT_EQ(Items(*reader->GetTablenames("")), (std::vector<std::string>{"t"}));
}

}  // namespace
