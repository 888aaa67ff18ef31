// A web-service table cloned onto PostgreSQL and its rows copied: the service reports
// no keys, so its description takes every column as the key; a destination given that
// key would refuse every row holding a NULL, and rows alike in every column.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeWebService.h"
#include "ImportRun.h"
#include "QdDatabaseCloner.h"
#include "QdDbConnectionInfo.h"
#include "QdTableInfo.h"
#include "ServerCases.h"
#include "SqliteTestDatabase.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CloneFromWebService, AnAssumedKeyIsNotCreatedSoEveryRowArrives) {
    testsupport::SqliteTestDatabase served;
    served.Run({"CREATE TABLE Readings (id INT, note NVARCHAR(20), amount DECIMAL)",
                "INSERT INTO Readings VALUES (1, 'one', 1.5)", "INSERT INTO Readings VALUES (2, NULL, 2)",
                "INSERT INTO Readings VALUES (NULL, 'none', NULL)", "INSERT INTO Readings VALUES (1, 'one', 1.5)"});
    webtest::FakeWebService service({served.Path()});
    TQdDbConnectionInfo source(true);
    source.SetDbType(dtWebService);
    source.SetWebServiceURL(service.Url());
    source.SetWebServiceToken("tok/+en==");

    TQdTableInfos sourceTables(nullptr, &source);
    TQdTableInfo& table = sourceTables.AddTable(source.Schema(), "Readings", false);
    // The description keeps its key: the generated statements rely on one.
    EXPECT_EQ(table.PrimaryKeys().Count(), 3);
    EXPECT_TRUE(table.PrimaryKeysAssumed);

    const std::string database = clonertest::NewDatabase(dtPostgreSql, "from_service");
    const auto describe = [&database] {
        return testsupport::DescribeServer(dtPostgreSql, testsupport::PostgreSql(), database, deSqlDB);
    };
    const auto destination = describe();
    destination->Open();
    TQdDatabaseCloner(*destination, "").CloneTable(table, true, true);

    importtest::ImportRun run(source, "Readings", *destination, "Readings");
    run.Importer().SetSourceTable(&table);  // its display SELECT is what the service is asked
    run.MapSame({"id", "note", "amount"});
    run.Importer().Execute(false);
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    EXPECT_EQ(run.ImportedRows().size(), 4u);
    EXPECT_THAT(importtest::ReadRows(describe(), "SELECT id, note, amount FROM \"Readings\" ORDER BY id, note"),
                ElementsAre("1|one|1.5", "1|one|1.5", "2|NULL|2", "NULL|none|NULL"));
}

}  // namespace
