// What the Firebird reader answers for schemas and databases, which come from the
// database's file name, and the reader on an embedded database file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "QdFirebirdMetadata.h"
#include "ServerDescriptions.h"

namespace {

// Copies a TStringList into a vector so a whole list can be compared in one expectation and
// printed when it differs.
std::vector<std::string> Items(const TStringList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

// The folder, any "host/port:" prefix and the last extension are dropped, so "shop.v2.fdb" keeps
// "shop.v2"; a file named only ".fdb" and an empty database come back unchanged.
TEST(FirebirdDatabaseNames, TheSchemaIsTheDatabaseFilesBaseName) {
    const struct {
        const char* database;
        const char* schema;
    } cases[] = {
        {"C:\\fb\\STOCK.FDB", "STOCK"},
        {"/srv/data/shop.v2.fdb", "shop.v2"},
        {"127.0.0.1/3050:/srv/data/Shop.fdb", "Shop"},
        {"employee", "employee"},
        {"/srv/data/.fdb", ".fdb"},
        {"", ""},
    };
    for (const auto& c : cases) {
        TQdDbConnectionInfo info(false);
        info.SetDatabase(c.database);
        // Each database, the empty one included, yields exactly one schema name.
        EXPECT_EQ(Items(*TQdFirebirdMetadata(info).GetSchemas()), (std::vector<std::string>{c.schema})) << c.database;
    }
}

TEST(FirebirdDatabaseNames, OnlyADatabaseFileOnThisMachineIsListed) {
    // None of these names is an existing file here, whether a drive path, a missing folder, a bare
    // alias or empty, so each gives an empty catalogue list.
    for (const char* database : {"C:\\fb\\STOCK.FDB", "/no/such/folder/STOCK.FDB", "employee", ""}) {
        TQdDbConnectionInfo info(false);
        info.SetDatabase(database);
        EXPECT_TRUE(TQdFirebirdMetadata(info).GetCatalogNames()->IsEmpty()) << database;
    }
}

TEST(FirebirdDatabaseNames, AnEmbeddedDatabaseIsReadAndListedAsItsFile) {
    const std::string path = testsupport::NewFirebirdEmbeddedDatabase("fb_embedded");
    const testsupport::ServerSettings embedded{"", 0, "SYSDBA", "", path};
    testsupport::RunOnServer(dtFirebirdd, embedded, path,
                             {"CREATE TABLE \"Notes\" (\"Text\" VARCHAR(10) NOT NULL, N NUMERIC(9,3))"});

    // SCOPED_TRACE tags every failure inside the loop with the engine's name, since the same
    // checks run once per access engine.
    for (const auto& engine : testsupport::kEngineCases) {
        SCOPED_TRACE(engine.name);
        const auto info = testsupport::DescribeServer(dtFirebirdd, embedded, path, engine.engine);
        TQdFirebirdMetadata reader(*info);
        // The embedded file's own path is the only catalogue name.
        EXPECT_EQ(Items(*reader.GetCatalogNames()), (std::vector<std::string>{path}));
        EXPECT_EQ(Items(*reader.GetTablenames("")), (std::vector<std::string>{"Notes"}));
        const auto columns = reader.GetColumns("", "Notes");
        ASSERT_EQ(columns->Count(), 2);
        // VARCHAR(10) reports its declared 10 characters and NUMERIC(9,3) keeps scale 3.
        EXPECT_EQ((*columns)[0].MaxLength, 10);
        EXPECT_EQ((*columns)[1].DataType, "NUMERIC");
        EXPECT_EQ((*columns)[1].Scale, 3);
    }
}

// Building the reader rewrites the type of the description it is handed, here replacing dtSQLite
// with dtFirebirdd.
TEST(FirebirdDatabaseNames, TheReaderMakesItsDescriptionAFirebirdOne) {
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtSQLite);
    TQdFirebirdMetadata reader(info);
    EXPECT_EQ(info.DbType(), dtFirebirdd);
}

}  // namespace
