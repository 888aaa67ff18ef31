// The main window's controls and state as a person sets both sides, picks tables and
// builds the column mapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "MainWindowDriver.h"
#include "ShopSchema.h"

namespace {

using apptest::ConnectionOf;
using apptest::ShopDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Converts names in order, so they compare with a window's list entry by entry.
QStringList Q(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list << QString::fromStdString(name);
    return list;
}

class MainWindowState : public apptest::MainWindowTest {};

// The window as start-up leaves it, before either side is set.
TEST_F(MainWindowState, StartsWithOnlyTheConnectionButtonsToUse) {
    EXPECT_EQ(Window().windowTitle(), "Tabulon v0.1.0.0");
    EXPECT_EQ(Window().centralWidget()->size(), QSize(580, 621));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(Window().minimumSize(), Window().maximumSize());
    EXPECT_EQ(Get<QTabWidget>("Page").currentIndex(), 0);
    // Controls that need a connected side start disabled.
    for (const char* name :
         {"cmbDestObjects", "chkCustomSql", "txtCustomSQL", "btnKorvex", "cmbSourceSchemas", "cmbSourceTable"})
        EXPECT_FALSE(Get<QWidget>(name).isEnabled()) << name;
    for (const char* name : {"btnDestCon", "btnSetDbInfo", "btnAccept", "btnCancel"})
        EXPECT_TRUE(Get<QWidget>(name).isEnabled()) << name;
    EXPECT_TRUE(Entries("cmbSourceTable").isEmpty());
    EXPECT_TRUE(Get<QCheckBox>("chkApplyUpdatesForeachRow").isChecked());
    EXPECT_TRUE(Get<QRadioButton>("rbClone").isChecked());
    EXPECT_FALSE(Get<QCheckBox>("chkCreateConstraints").isChecked());
    EXPECT_EQ(Get<QPushButton>("btnAccept").text(), "&Import");
    EXPECT_EQ(Get<QPushButton>("btnCancel").text(), "&Close");
    EXPECT_EQ(Get<QLabel>("lblDestServer").text(), "...");

    // The function words of the SQL editor, in their order, the repeated ones included.
    const QStringList words = Get<QPlainTextEdit>("txtReservedKeywords").toPlainText().split('\n');
    // The word list is kept in a hidden control; the count of 181 includes repeats, so any change
    // to the list fails here.
    EXPECT_FALSE(Get<QPlainTextEdit>("txtReservedKeywords").isVisible());
    ASSERT_EQ(words.size(), 181);
    EXPECT_EQ(words.mid(0, 3), QStringList({"EXCEPT", "ALL", "ALTER"}));
    EXPECT_EQ(words.mid(173), QStringList({"PERCENT", "ON", "INNER", "JOIN", "LEFT", "RIGHT", "OUTER", "CROSS"}));

    // The text MenuItem4 shows goes through ShowMessage, so the scripted dialogs record it.
    Window().findChild<QAction*>("MenuItem4")->trigger();
    EXPECT_THAT(dialogs_.Messages(), ElementsAre("Tabulon is an app (extracted feature from Vornik) to import data "
                                                 "from one server to another server"));
}

// The destination first, then the source: each side's button is spent, the source
// follows the destination's table and maps the columns both have.
TEST_F(MainWindowState, SettingBothSidesListsTablesAndMapsTheCommonColumns) {
    // The Suppliers table exists only in the source, so it is the one entry of the source-only
    // list.
    ShopDatabase destination(dtSQLite, "destination");
    destination.CreateShop(false);
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    source.Run({"CREATE TABLE Suppliers (Id INTEGER PRIMARY KEY, Name VARCHAR(20))"});

    SetDestination(ConnectionOf(destination));
    // After a successful connection the button is disabled and shows the database path as its
    // text.
    EXPECT_FALSE(Get<QPushButton>("btnDestCon").isEnabled());
    EXPECT_EQ(Get<QPushButton>("btnDestCon").text(), QString::fromStdString(destination.Database()));
    // The server part is empty for SQLite, hence nothing between the colon and the semicolon.
    EXPECT_EQ(Get<QLabel>("lblDestServer").text(),
              "Destination: ; Database: " + QString::fromStdString(destination.Database()));
    EXPECT_TRUE(Get<QComboBox>("cmbDestObjects").isEnabled());
    EXPECT_EQ(Entries("cmbDestObjects"), Q(apptest::ShopTables()));
    EXPECT_EQ(Get<QComboBox>("cmbDestObjects").currentText(), "Customers");
    // The destination's columns keep their declared order.
    EXPECT_EQ(Entries("cmbDestColumns"), QStringList({"Id", "Name", "City"}));

    SetSource(ConnectionOf(source));
    EXPECT_THAT(dialogs_.Errors(), IsEmpty());
    EXPECT_FALSE(Get<QPushButton>("btnSetDbInfo").isEnabled());
    EXPECT_EQ(Get<QLabel>("lblSourceServer").text(),
              "Source: ; Database: " + QString::fromStdString(source.Database()));
    for (const char* name : {"chkCustomSql", "cmbSourceSchemas", "cmbSourceTable"})
        EXPECT_TRUE(Get<QWidget>(name).isEnabled()) << name;
    EXPECT_EQ(Get<QComboBox>("cmbSourceTable").currentText(), "Customers");
    // The source's columns come sorted, City first, and the mapping pairs each common column with
    // itself in that order.
    EXPECT_EQ(Entries("cmbSourceColumns"), QStringList({"City", "Id", "Name"}));
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"City=City", "Id=Id", "Name=Name"}));
    // chkCommonTables holds the tables both sides have; chkCommonTables1 holds Suppliers, the one
    // table only the source has.
    EXPECT_EQ(ListLines("chkCommonTables"), Q(apptest::ShopTables()));
    EXPECT_EQ(ListLines("chkCommonTables1"), QStringList({"Suppliers"}));

    // Another destination table takes the source table of its name along.
    Pick("cmbDestObjects", "Orders");
    EXPECT_EQ(Get<QComboBox>("cmbSourceTable").currentText(), "Orders");
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"CustomerId=CustomerId", "Id=Id", "Total=Total"}));
}

// The source first: nothing is read from the unset destination, and setting it later
// fills the lists that compare the two.
TEST_F(MainWindowState, ASourceSetFirstIsComparedOnceTheDestinationIsSet) {
    ShopDatabase destination(dtSQLite, "destination");
    destination.CreateShop(false);
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    source.Run({"CREATE TABLE Suppliers (Id INTEGER PRIMARY KEY)"});

    SetSource(ConnectionOf(source));
    EXPECT_THAT(dialogs_.Errors(), IsEmpty());
    EXPECT_FALSE(Get<QPushButton>("btnSetDbInfo").isEnabled());
    // With no destination nothing is compared, and no source table is current (index -1).
    EXPECT_TRUE(ListLines("chkCommonTables").isEmpty());
    EXPECT_EQ(Get<QComboBox>("cmbSourceTable").currentIndex(), -1);

    // Setting the destination afterwards fills the same lists the other order fills.
    SetDestination(ConnectionOf(destination));
    EXPECT_THAT(dialogs_.Errors(), IsEmpty());
    EXPECT_EQ(ListLines("chkCommonTables"), Q(apptest::ShopTables()));
    EXPECT_EQ(ListLines("chkCommonTables1"), QStringList({"Suppliers"}));
    EXPECT_EQ(Get<QComboBox>("cmbSourceTable").currentText(), "Customers");
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"City=City", "Id=Id", "Name=Name"}));
}

TEST_F(MainWindowState, ACancelledSourceLeavesNoSourceToRunFrom) {
    // Rejecting the connection dialog leaves the source unset.
    apptest::OnNextModal([](QDialog& dialog) { dialog.reject(); });
    Click("btnSetDbInfo");
    EXPECT_TRUE(Get<QPushButton>("btnSetDbInfo").isEnabled());
    EXPECT_FALSE(Get<QComboBox>("cmbSourceTable").isEnabled());
    EXPECT_TRUE(Entries("cmbSourceSchemas").isEmpty());

    // Both multi-table pages refuse with the same message, and the window is enabled again after
    // each.
    for (int page : {1, 2}) Import(page);
    EXPECT_THAT(dialogs_.Messages(), ElementsAre("Source server not set", "Source server not set"));
    EXPECT_TRUE(Window().isEnabled());
}

// Column names match without regard to case; each line keeps the source's spelling.
TEST_F(MainWindowState, MapsColumnsByNameRegardlessOfCase) {
    ShopDatabase destination(dtSQLite, "destination");
    // Destination id, NAME, Price against source ID, Name, Colour: id pairs with ID and NAME with
    // Name, while Price and Colour have no match; both sides of each line take the source's
    // spelling.
    destination.Run({"CREATE TABLE Items (id INTEGER, NAME VARCHAR(10), Price INTEGER)"});
    ShopDatabase source(dtSQLite, "source");
    source.Run({"CREATE TABLE Items (ID INTEGER, Name VARCHAR(10), Colour VARCHAR(10))"});
    SetSides(destination, source);
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"ID=ID", "Name=Name"}));
}

TEST_F(MainWindowState, AddsDeletesAndClearsMappingLines) {
    ShopDatabase destination(dtSQLite, "destination");
    destination.CreateShop(false);
    SetDestination(ConnectionOf(destination));

    Click("btnAddMapping");  // no destination column chosen yet
    EXPECT_TRUE(ListLines("lstColumnsMapping").isEmpty());
    // No source column is chosen yet, so the first line's source side is empty: "=Name".
    Pick("cmbDestColumns", "Name");
    Click("btnAddMapping");
    // A typed expression becomes the source side of the next line just as typed.
    TypeInto("cmbSourceColumns", "getdate()");
    Pick("cmbDestColumns", "City");
    Click("btnAddMapping");
    Click("btnAddMapping");  // a repeat is the user's to make
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"=Name", "getdate()=City", "getdate()=City"}));

    // btnAddMapping1 removes only selected lines; with none selected all three stay.
    Click("btnAddMapping1");  // nothing selected
    EXPECT_EQ(ListLines("lstColumnsMapping").size(), 3);
    Get<QListWidget>("lstColumnsMapping").item(0)->setSelected(true);
    Click("btnAddMapping1");
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"getdate()=City", "getdate()=City"}));
    // btnSaveMappings1 empties the whole list.
    Click("btnSaveMappings1");
    EXPECT_TRUE(ListLines("lstColumnsMapping").isEmpty());
}

// SQL the user wrote survives a change of table; the text the program offered follows it.
TEST_F(MainWindowState, KeepsCustomSqlTheUserWrote) {
    ShopDatabase shop(dtSQLite, "shop");
    shop.CreateShop();
    // The same database on both sides, so every table is common.
    SetSides(shop, shop);
    auto& sql = Get<QLineEdit>("txtCustomSQL");

    Click("chkCustomSql");
    EXPECT_TRUE(sql.isEnabled());
    EXPECT_TRUE(Get<QToolButton>("btnKorvex").isEnabled());
    // Ticking the box offers a SELECT of the current source table.
    EXPECT_EQ(sql.text(), "SELECT * FROM Customers");
    Pick("cmbSourceTable", "Orders");
    EXPECT_EQ(sql.text(), "SELECT * FROM Orders");
    // Once the user edits the text, changes of table keep it; clearing it lets the offered text
    // follow the table again.
    sql.setText("SELECT Id FROM Orders WHERE Total > 1");
    Pick("cmbSourceTable", "Staff");
    EXPECT_EQ(sql.text(), "SELECT Id FROM Orders WHERE Total > 1");
    sql.clear();
    Pick("cmbSourceTable", "Teams");
    EXPECT_EQ(sql.text(), "SELECT * FROM Teams");

    Click("chkCustomSql");
    EXPECT_FALSE(sql.isEnabled());
    EXPECT_FALSE(Get<QToolButton>("btnKorvex").isEnabled());
}

// A typed name selects its entry, so the loaded table is the one the box shows; a name
// that is no entry loads nothing and the run refuses it.
TEST_F(MainWindowState, LoadsTheDestinationTableWhoseNameIsTyped) {
    ShopDatabase shop(dtSQLite, "shop");
    shop.CreateShop();
    SetSides(shop, shop);

    // The lowercase name selects the Orders entry, so the match ignores case, and the source table
    // follows.
    TypeInto("cmbDestObjects", "orders");
    EXPECT_EQ(Get<QComboBox>("cmbDestObjects").currentText(), "Orders");
    EXPECT_EQ(Entries("cmbDestColumns"), QStringList({"Id", "CustomerId", "Total"}));
    EXPECT_EQ(Get<QComboBox>("cmbSourceTable").currentText(), "Orders");

    // A name with no entry keeps the columns loaded before, and the single-table run refuses,
    // naming the typed text.
    TypeInto("cmbDestObjects", "Ordersx");
    EXPECT_EQ(Entries("cmbDestColumns"), QStringList({"Id", "CustomerId", "Total"}));
    Import(0);
    EXPECT_THAT(dialogs_.Messages(),
                ElementsAre("The destination table \"Ordersx\" is not loaded: choose it from the list"));
    EXPECT_TRUE(Window().isEnabled());
}

TEST_F(MainWindowState, RefusesASingleTableRunWithoutMapping) {
    // With no mapping line the single-table run is refused with a message, and the window stays
    // enabled.
    Import(0);
    EXPECT_THAT(dialogs_.Messages(), ElementsAre("No column mapping"));
    EXPECT_TRUE(Window().isEnabled());
}

// Each server kind's usual schema: "public" on PostgreSQL, the first listed elsewhere.
TEST_F(MainWindowState, ChoosesTheSourceSchemaByKind) {
    ShopDatabase postgres(dtPostgreSql, "schemas");
    // Alphabetically aaa would come first, so public being current shows it is chosen by name.
    postgres.Run({"CREATE SCHEMA aaa", "CREATE TABLE aaa.t (id INTEGER)"});
    SetSource(ConnectionOf(postgres));
    EXPECT_THAT(dialogs_.Errors(), IsEmpty());
    EXPECT_GT(Entries("cmbSourceSchemas").indexOf("aaa"), -1);
    EXPECT_EQ(Get<QComboBox>("cmbSourceSchemas").currentText(), "public");
}

TEST_F(MainWindowState, ChoosesTheFirstSchemaOfAMariaDbSource) {
    ShopDatabase mariadb(dtMySql, "schemas");
    SetSource(ConnectionOf(mariadb));
    EXPECT_THAT(dialogs_.Errors(), IsEmpty());
    ASSERT_FALSE(Entries("cmbSourceSchemas").isEmpty());
    // On MariaDB the current schema is the first entry of the list, whatever its name.
    EXPECT_EQ(Get<QComboBox>("cmbSourceSchemas").currentText(), Entries("cmbSourceSchemas").first());
}

}  // namespace
