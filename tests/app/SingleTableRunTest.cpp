// The single-table copy from the window: its report, its constants and custom SQL, and a
// run that fails on its way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <set>

#include "MainWindowDriver.h"
#include "ShopSchema.h"

namespace {

using apptest::ConnectionOf;
using apptest::ShopDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Forty-four '=' characters, the line the report puts before each count.
const QString kSeparator(44, '=');

class SingleTableRun : public apptest::MainWindowTest {};

TEST_F(SingleTableRun, ReportsTheRowsItCopied) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(dtPostgreSql, "single");
    destination.CreateShop(false);
    SetSides(destination, source);

    // Default selections copy Customers, so the report counts its three rows.
    const apptest::ShownReport report = ImportAndReadReport();
    ASSERT_TRUE(report.shown);
    EXPECT_EQ(report.header, "Import Successful");
    EXPECT_EQ(report.lines, QStringList({kSeparator, "Imported Rows Count: 3"}));
    EXPECT_EQ(destination.Rows("Customers", apptest::ShopColumns("Customers")), apptest::ShopRows("Customers"));

    EXPECT_TRUE(Window().isEnabled());
    // After the run the row bar is back at 0 while the total bar keeps its 1, and both labels
    // return to their idle text.
    EXPECT_EQ(Get<QProgressBar>("pbProgress").value(), 0);
    EXPECT_EQ(Get<QProgressBar>("pbProgressTotal").value(), 1);
    EXPECT_EQ(Get<QLabel>("lblProgress").text(), "Progress");
    EXPECT_EQ(Get<QLabel>("lblProgressTOtal").text(), "Progress Total");
}

TEST_F(SingleTableRun, ReportsEachRowTheDestinationRefused) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    // The source gets customers 4 and 5, and the destination already holds Ids 2 and 3, so the
    // rows with Ids 2 and 3 are refused while 1, 4 and 5 arrive: three imported and two errors.
    source.Run({"INSERT INTO Customers VALUES (4, 'Dora', 'Rome')", "INSERT INTO Customers VALUES (5, 'Eve', NULL)"});
    ShopDatabase destination(dtPostgreSql, "refused");
    destination.CreateShop(false);
    destination.Run({"INSERT INTO " + destination.Q("Customers") + " VALUES (2, 'Taken', NULL)",
                     "INSERT INTO " + destination.Q("Customers") + " VALUES (3, 'Taken', NULL)"});
    SetSides(destination, source);

    const apptest::ShownReport report = ImportAndReadReport();
    EXPECT_EQ(report.header, "Imported with errors");
    // Each refused row is listed as the INSERT that was tried, with the values quoted and NULL
    // left bare.
    EXPECT_EQ(report.lines, QStringList({kSeparator, "Imported Rows Count: 3", kSeparator, "Error Rows Count: 2",
                                         "INSERT INTO Customers(Id,Name,City) VALUES ('2','Bert',NULL)",
                                         "INSERT INTO Customers(Id,Name,City) VALUES ('3','O'Hara','Cork')"}));
    // Two rows were there before and three were copied, so the table ends with five.
    EXPECT_EQ(destination.Rows("Customers", {"Id", "Name"}).size(), 5u);
}

// "getdate()" and "newid()" are worked out for every row; other text is written as it
// stands. With custom SQL the rows are the query's.
TEST_F(SingleTableRun, WritesConstantsAndCopiesTheRowsOfCustomSql) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(dtSQLite, "destination");
    // Marks shares only Id with Customers, so the mapping alone decides what each column gets.
    destination.Run({"CREATE TABLE Marks (Id INTEGER, Guid VARCHAR(40), Stamp VARCHAR(40), Note VARCHAR(40))"});
    SetSides(destination, source);
    Pick("cmbSourceTable", "Customers");
    auto& mapping = Get<QListWidget>("lstColumnsMapping");
    mapping.clear();
    // GETDATE() in capitals is still taken as the constant, and "from the shop" is written as
    // plain text.
    mapping.addItems({"Id=Id", "newid()=Guid", "GETDATE()=Stamp", "from the shop=Note"});
    Click("chkCustomSql");
    // Id > 1 keeps two of the three customers, so two rows are expected.
    Get<QLineEdit>("txtCustomSQL").setText("SELECT * FROM Customers WHERE Id > 1");

    const apptest::ShownReport report = ImportAndReadReport();
    EXPECT_EQ(report.lines, QStringList({kSeparator, "Imported Rows Count: 2"}));
    const std::vector<std::string> rows = destination.Rows("Marks", {"Id", "Guid", "Stamp", "Note"});
    ASSERT_EQ(rows.size(), 2u);
    std::set<std::string> guids;
    for (const std::string& row : rows) {
        const QStringList values = QString::fromStdString(row).split('|');
        // A 36-character Guid fits the hyphenated GUID text, and two distinct values in the set
        // show newid() is worked out for each row.
        EXPECT_EQ(values[1].size(), 36) << row;
        EXPECT_NE(values[2], "NULL") << row;
        EXPECT_EQ(values[3], "from the shop");
        guids.insert(values[1].toStdString());
    }
    EXPECT_EQ(guids.size(), 2u);
}

// A failure the importer does not catch ends the run: the window is usable again, the
// failure is shown, and no report appears.
TEST_F(SingleTableRun, ShowsAFailureThatEndsTheRunAndEnablesTheWindow) {
    ShopDatabase shop(dtSQLite, "shop");
    shop.CreateShop();
    ShopDatabase destination(dtSQLite, "destination");
    destination.CreateShop(false);
    SetSides(destination, shop);
    auto& mapping = Get<QListWidget>("lstColumnsMapping");
    mapping.clear();
    // The mapping names a column the destination lacks, so the run fails rather than refusing
    // single rows.
    mapping.addItems({"Id=Id", "Name=NoSuchColumn"});

    Import(0);
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    // The error text is matched without regard to case.
    EXPECT_TRUE(dialogs_.Errors()[0].contains("NoSuchColumn", Qt::CaseInsensitive))
        << dialogs_.Errors()[0].toStdString();
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_FALSE(Window().IsRunning());
    // The failure left the destination table empty.
    EXPECT_TRUE(destination.Rows("Customers", {"Id"}).empty());
}

}  // namespace
