// The table cloner from the window: tables created parents first with every foreign key,
// or their script shown, and a refused table reported while the others are created.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QProgressBar>
#include <QRadioButton>
#include <algorithm>

#include "MainWindowDriver.h"
#include "ShopSchema.h"
#include "SqlEditor.h"

namespace {

using apptest::ConnectionOf;
using apptest::ShopDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class CloneRun : public apptest::MainWindowTest, public ::testing::WithParamInterface<TQdDatabaseType> {};

// The servers check a key's table as the key is created: children listed before their
// parents, and the two tables that reference each other, all get their keys.
TEST_P(CloneRun, CreatesEveryTableWithItsForeignKeys) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(GetParam(), "clone");
    SetSides(destination, source);
    Click("chkSelectAll1");
    Click("chkCreateConstraints");
    Import(2);
    EXPECT_THAT(dialogs_.Messages(), ElementsAre("Clone successful"));
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_EQ(Get<QProgressBar>("pbProgressTotal").value(), 0);

    const std::vector<std::vector<std::string>> expected = {{},        {"Orders"}, {"Customers"},
                                                            {"Teams"}, {"Staff"},  {"People"}};
    for (size_t i = 0; i < apptest::ShopTables().size(); ++i) {
        const std::string& table = apptest::ShopTables()[i];
        EXPECT_EQ(Sorted(destination.ReferencedTables(table)), expected[i]) << table;
    }
    // The keys hold: a child row without its parent is refused.
    EXPECT_ANY_THROW(destination.Run({"INSERT INTO " + destination.Q("OrderLines") + " VALUES (99, 1, 'x')"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, CloneRun, ::testing::Values(dtPostgreSql, dtMySql),
                         [](const auto& info) { return info.param == dtPostgreSql ? "PostgreSql" : "MariaDb"; });

class CloneScript : public apptest::MainWindowTest {};

// The script creates parents first and adds the cycle's last key after every table;
// nothing is created.
TEST_F(CloneScript, ShowsTheScriptsInTheOrderTheyRun) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(dtPostgreSql, "script");
    SetSides(destination, source);
    Click("chkSelectAll1");
    Click("chkCreateConstraints");
    Get<QRadioButton>("rbGenerateScript").click();

    QString script;
    apptest::OnNextModal([&script](QDialog& view) {
        script = QString::fromStdString(view.findChild<TSqlEditor*>()->Text());
        view.accept();
    });
    Import(2);
    EXPECT_THAT(dialogs_.Messages(), IsEmpty());
    const auto at = [&script](const char* text) {
        const qsizetype index = script.indexOf(QString::fromLatin1(text));
        EXPECT_GE(index, 0) << text;
        return index;
    };
    EXPECT_LT(at("CREATE TABLE \"Customers\""), at("CREATE TABLE \"Orders\""));
    EXPECT_LT(at("CREATE TABLE \"Orders\""), at("CREATE TABLE \"OrderLines\""));
    EXPECT_LT(at("CREATE TABLE \"Teams\""), at("ALTER TABLE \"People\" ADD FOREIGN KEY (\"TeamId\")"));
    EXPECT_ANY_THROW(destination.Rows("Customers", {"Id"}));
}

// A table the destination refuses is reported by the server's message; the rest are made.
TEST_F(CloneScript, ReportsARefusedTableAndCreatesTheOthers) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(dtPostgreSql, "refused");
    SetSides(destination, source);
    destination.Run({"CREATE TABLE \"Staff\" (\"Id\" INTEGER)"});  // made after the lists were read
    Tick("chkCommonTables1", {"Customers", "Staff", "Orders"});
    Import(2);

    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, "Cloned with errors: ");
    EXPECT_TRUE(dialogs_.shown[0].detail.contains("Staff")) << dialogs_.shown[0].detail.toStdString();
    EXPECT_TRUE(destination.Rows("Orders", {"Id"}).empty());  // created, and empty
    EXPECT_TRUE(Window().isEnabled());
}

}  // namespace
