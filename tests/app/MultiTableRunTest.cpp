// The multi-table copy: ticked tables go parents first, every row arrives, and the
// window cannot be closed while it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "MainWindowDriver.h"
#include "ShopSchema.h"

namespace {

using apptest::ConnectionOf;
using apptest::ShopDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MultiTableRun : public apptest::MainWindowTest {
protected:
    void CopyEveryTable(const ShopDatabase& destination, const ShopDatabase& source) {
        SetSides(destination, source);
        Click("chkSelectAll");
        ASSERT_EQ(TickedEntries("chkCommonTables").size(), static_cast<qsizetype>(apptest::ShopTables().size()));
        Import(1);
        EXPECT_THAT(dialogs_.Errors(), IsEmpty());
        EXPECT_TRUE(Window().isEnabled());
        EXPECT_EQ(Get<QLabel>("lblProgress").text(), "Progress");
        EXPECT_EQ(Get<QLabel>("lblProgressTOtal").text(), "Progress Total");
    }
};

// Into tables that have their keys: children listed before their parents still arrive.
TEST_F(MultiTableRun, CopiesEveryRowFromSqliteToPostgreSql) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(dtPostgreSql, "multi");
    destination.CreateShop(false);
    CopyEveryTable(destination, source);

    EXPECT_THAT(dialogs_.Messages(), ElementsAre("Import successful"));
    EXPECT_EQ(Get<QProgressBar>("pbProgressTotal").value(), 0);
    for (const std::string& table : apptest::ShopTables())
        EXPECT_EQ(destination.Rows(table, apptest::ShopColumns(table)), apptest::ShopRows(table)) << table;
}

// A row the destination refuses is listed where it can be scrolled; every other row,
// also of later tables, arrives.
TEST_F(MultiTableRun, ListsTheRefusedRowsOfACopyFromPostgreSqlToMariaDb) {
    ShopDatabase source(dtPostgreSql, "source");
    source.CreateShop();
    ShopDatabase destination(dtMySql, "multi");
    destination.CreateShop(false);
    destination.Run({"INSERT INTO " + destination.Q("Staff") + " VALUES (2, NULL, 'Taken')"});
    CopyEveryTable(destination, source);

    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, "Imported with errors: ");
    EXPECT_EQ(dialogs_.shown[0].detail, "INSERT INTO Staff(Id,ManagerId,Name) VALUES ('2','1','Clerk')");
    for (const std::string& table : apptest::ShopTables()) {
        if (table != "Staff") {
            EXPECT_EQ(destination.Rows(table, apptest::ShopColumns(table)), apptest::ShopRows(table)) << table;
        }
    }
    EXPECT_THAT(destination.Rows("Staff", apptest::ShopColumns("Staff")), ElementsAre("1|NULL|Boss", "2|NULL|Taken"));
}

// A close asked for while the run works (the window manager can ask a disabled window)
// is refused, so nothing the run uses is freed under it.
TEST_F(MultiTableRun, RefusesToCloseWhileItRuns) {
    ShopDatabase shop(dtSQLite, "shop");
    shop.CreateShop();
    ShopDatabase destination(dtSQLite, "destination");
    destination.CreateShop(false);
    SetSides(destination, shop);
    Tick("chkCommonTables", {"Customers"});

    bool askedWhileRunning = false;
    bool enabledWhileRunning = true;
    QTimer::singleShot(0, &Window(), [&] {
        askedWhileRunning = Window().IsRunning();
        enabledWhileRunning = Window().isEnabled();
        Window().close();
    });
    Import(1);
    EXPECT_TRUE(askedWhileRunning);
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_THAT(dialogs_.Messages(), ElementsAre("Import successful"));
}

}  // namespace
