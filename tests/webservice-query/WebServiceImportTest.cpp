/*
 * Copies the fixture's two-row Products table from the web-service description into a new SQLite
 * file through the data importer, mapping id and name by name. Each test calls Run once with a
 * custom SQL text, then checks the importer's counts and counts the destination rows directly. An
 * empty text has the importer read the table, a SELECT is sent to the service as given, and a
 * statement whose reply has no mapped columns must throw with no row written.
 */
#include <memory>
#include <string>

#include "QdDataImporter.h"
#include "QdQuery.h"
#include "QdTableInfo.h"
#include "WebServiceFixture.h"
#include "data/Errors.h"
#include "data/Field.h"

// A copy whose source is the web service must read the service's rows, or refuse.
namespace {

class WebServiceSourceImport : public WebServiceDescription {
protected:
    // The base setup fills the service's Products table and points info_ at the service; the
    // destination gets its own Products with only id and name, opened here for Run and
    // DestinationRows.
    void SetUp() override {
        WebServiceDescription::SetUp();
        destinationFiles_.Run({"CREATE TABLE Products (id INTEGER PRIMARY KEY, name TEXT)"});
        destination_ = destinationFiles_.Describe();
        destination_->Open();
    }

    int DestinationRows() const {
        TQdQuery count(*destination_);
        count.Open("SELECT COUNT(*) FROM Products");
        return count.Fields(0).AsInteger();
    }

    // Both table descriptions are built fresh on each call; the source uses the service
    // description's schema, the destination an empty one. imported_ and failed_ stay -1 when
    // Execute throws, since they are set only after it returns.
    void Run(const std::string& customSql) {
        TQdTableInfos sourceTables(nullptr, &info_);
        TQdTableInfos destinationTables(nullptr, destination_.get());
        TQdDataImporter importer(&info_, destination_.get(), customSql);
        importer.SetSourceTable(&sourceTables.AddTable(info_.Schema(), "Products", false));
        importer.SetDestinationTable(&destinationTables.AddTable("", "Products", false));
        // Only id and name are mapped; the destination has no price column.
        for (const char* column : {"id", "name"}) {
            auto map = std::make_unique<TQdFieldMap>();
            map->SourceField = column;
            map->DestinationField = column;
            importer.AddMapping(std::move(map));
        }
        importer.Execute(true);
        imported_ = importer.ImportedRows().Count();
        failed_ = importer.ErrorRows().Count();
    }

    testsupport::SqliteTestDatabase destinationFiles_;
    std::unique_ptr<TQdDbConnectionInfo> destination_;
    int imported_ = -1;
    int failed_ = -1;
};

TEST_F(WebServiceSourceImport, TheTablesRowsAreFetchedAndArrive) {
    Run("");
    EXPECT_EQ(imported_, 2);
    EXPECT_EQ(failed_, 0);
    EXPECT_EQ(DestinationRows(), 2);
}

TEST_F(WebServiceSourceImport, CustomSqlIsRunOnTheService) {
    Run("SELECT id, name FROM Products WHERE id = 2");
    EXPECT_EQ(imported_, 1);
    EXPECT_EQ(DestinationRows(), 1);
}

// An UPDATE is answered with an object holding message and rowsAffected, not rows with id and
// name, so the importer throws and the destination stays empty.
TEST_F(WebServiceSourceImport, AReplyWithoutTheMappedColumnsIsRefused) {
    EXPECT_THROW(Run("UPDATE Products SET name = 'x'"), EDatabaseError);
    EXPECT_EQ(DestinationRows(), 0);
}

}  // namespace
