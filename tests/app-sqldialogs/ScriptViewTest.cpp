// The view of generated creation scripts: one definition to a line, and the script's
// text otherwise exactly as generated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "KorvexCtrls.h"
#include "MainWindowDriver.h"
#include "ShopSchema.h"
#include "SqlEditor.h"
#include "SqlStatementText.h"

namespace {

using apptest::ShopDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One parametrized case: a generated script and the exact text the view must show for it.
struct LayoutCase {
    const char* script;
    const char* shown;
};

class DefinitionsOnLines : public ::testing::TestWithParam<LayoutCase> {};

// A break is inserted as ", \r\n" after the comma. A blank that already followed the comma stays
// after the break, which is why " PRIMARY KEY" and " CONSTRAINT" keep a leading blank.
TEST_P(DefinitionsOnLines, BreakOnlyBetweenATablesDefinitions) {
    EXPECT_EQ(sqltext::WithDefinitionsOnLines(GetParam().script), GetParam().shown);
}

// Commas inside a type's, key's or reference's parentheses stay, as do commas in literals
// (including a doubled '' quote), in "...", [...] and `...` names, and in comments. Statements
// other than CREATE TABLE and CREATE TABLE ... AS SELECT come back unchanged. So does a script
// whose literal never closes, even for the comma at its end. The empty script gives the empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionsOnLines,
    ::testing::Values(LayoutCase{"CREATE TABLE t (a INTEGER,b TEXT,c TEXT)",
                                 "CREATE TABLE t (a INTEGER, \r\nb TEXT, \r\nc TEXT)"},
                      // a type's, a key's or a reference's list, a literal, a quoted name, a comment
                      LayoutCase{"CREATE TABLE t (a DECIMAL(15,2) DEFAULT 'x,y',b TEXT, PRIMARY KEY (a,b))",
                                 "CREATE TABLE t (a DECIMAL(15,2) DEFAULT 'x,y', \r\nb TEXT, \r\n PRIMARY KEY (a,b))"},
                      LayoutCase{"CREATE TABLE \"a,b\" (\"c,d\" INT /* e,f */,[g,h] INT,`i,j` INT -- k,l\n)",
                                 "CREATE TABLE \"a,b\" (\"c,d\" INT /* e,f */, \r\n[g,h] INT, \r\n`i,j` INT -- k,l\n)"},
                      LayoutCase{"CREATE TABLE t (a INT, CONSTRAINT f FOREIGN KEY (a,b) REFERENCES p (c,d))",
                                 "CREATE TABLE t (a INT, \r\n CONSTRAINT f FOREIGN KEY (a,b) REFERENCES p (c,d))"},
                      LayoutCase{"CREATE TABLE t (a VARCHAR(9) DEFAULT 'it''s,(',b INT)",
                                 "CREATE TABLE t (a VARCHAR(9) DEFAULT 'it''s,(', \r\nb INT)"},
                      // statements that define no table's columns keep their commas
                      LayoutCase{"ALTER TABLE t ADD CONSTRAINT k PRIMARY KEY (a,b);\r\n",
                                 "ALTER TABLE t ADD CONSTRAINT k PRIMARY KEY (a,b);\r\n"},
                      LayoutCase{"CREATE INDEX i ON t (a,b)", "CREATE INDEX i ON t (a,b)"},
                      // a CREATE of something else does not make a later statement's list a table's
                      LayoutCase{"CREATE SEQUENCE s;\r\nALTER TABLE t ADD PRIMARY KEY (a,b)",
                                 "CREATE SEQUENCE s;\r\nALTER TABLE t ADD PRIMARY KEY (a,b)"},
                      LayoutCase{"CREATE GLOBAL TEMPORARY TABLE t (a INT,b INT)",
                                 "CREATE GLOBAL TEMPORARY TABLE t (a INT, \r\nb INT)"},
                      LayoutCase{"CREATE TABLE t AS SELECT f(a,b) FROM s", "CREATE TABLE t AS SELECT f(a,b) FROM s"},
                      // each CREATE TABLE of a longer script, with or without a ";" between them
                      LayoutCase{"CREATE TABLE a (x INT,y INT)\r\n \r\nCREATE TABLE b (z INT,w INT);",
                                 "CREATE TABLE a (x INT, \r\ny INT)\r\n \r\nCREATE TABLE b (z INT, \r\nw INT);"},
                      LayoutCase{"CREATE TABLE t (a VARCHAR(9) DEFAULT 'never closed,",
                                 "CREATE TABLE t (a VARCHAR(9) DEFAULT 'never closed,"},
                      LayoutCase{"", ""}));

// Drives the main window. Each test opens the script view and reads the dialog's state through
// Read.
class ScriptView : public apptest::MainWindowTest {
protected:
    // Runs "Generate Script" and reads the view it opens.
    struct Shown {
        // Set as soon as the modal handler runs. This lets a test tell a view that never opened
        // apart from one that opened without a page control.
        bool opened = false;
        std::string text;
        QSize size;
        int fontSize = 0;
        std::vector<std::string> tableNames;
        // Stays dtMsSql unless a page control was found and read.
        TQdDatabaseType kind = dtMsSql;
    };
    static Shown Read(QDialog& view) {
        Shown shown;
        shown.opened = true;
        auto* pageControl = view.findChild<TKorvexPageControl*>();
        // Without a page control only opened is set. The other fields keep their defaults, so a
        // test's later expectations fail instead of crashing.
        if (pageControl == nullptr) return shown;
        // Reads the active tab's editor only, so a view with several tabs shows only the active
        // one's text here.
        const TSqlEditor& editor = *pageControl->ActiveTab()->Editor();
        shown.text = editor.Text();
        shown.size = view.size();
        shown.fontSize = editor.FontSize();
        shown.kind = pageControl->DbType();
        // Copied name by name into a std::vector so that gmock's ElementsAre and IsEmpty can match
        // it.
        for (const std::string& name : pageControl->TableNames()) shown.tableNames.push_back(name);
        return shown;
    }
    // Reads the view that `open` shows, and closes it.
    static Shown ReadView(const std::function<void()>& open) {
        // The handler keeps its own copy of the shared_ptr, so whatever it writes stays valid
        // however long OnNextModal holds the handler.
        auto shown = std::make_shared<Shown>();
        // Registered before open() runs. The view is modal, so it can only be read from inside the
        // handler while it is shown.
        apptest::OnNextModal([shown](QDialog& view) {
            *shown = Read(view);
            // Rejecting closes the modal view so that open() can return.
            view.reject();
        });
        open();
        // Returns a copy. If no modal view appeared, this is a default Shown with opened false.
        return *shown;
    }
    Shown GenerateScript() {
        return ReadView([this] {
            // Chooses the generate-script option first, then calls Import(2); with that option
            // set, the tests expect the view to open rather than rows to be copied.
            Get<QRadioButton>("rbGenerateScript").click();
            Import(2);
        });
    }
};

// Two commas between columns break; the commas of DECIMAL(15,2) and of a string default
// stay, so the text copied out of the view is the script that was generated.
TEST_F(ScriptView, ShowsEachDefinitionOnALineOfItsOwn) {
    const Shown shown = ReadView([this] {
        // The second script " " comes back as "\r\n \r\n" after the first one's text. Each script
        // is therefore followed by CR LF, including the last.
        Window().ShowScriptView({"CREATE TABLE Prices (Id INTEGER,Amount DECIMAL(15,2) DEFAULT '1,5',Note TEXT)", " "},
                                {"Prices", "Rates"});
    });
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.text,
              "CREATE TABLE Prices (Id INTEGER, \r\nAmount DECIMAL(15,2) DEFAULT '1,5', \r\nNote TEXT)\r\n \r\n");
    // The view's font size and window size are fixed, whatever the script's length.
    EXPECT_EQ(shown.fontSize, 13);
    EXPECT_EQ(shown.size, QSize(1023, 768));
    // The view lists the table names as given, in their order, whether or not the script mentions
    // them.
    EXPECT_THAT(shown.tableNames, ElementsAre("Prices", "Rates"));
}

TEST_F(ScriptView, ShowsTheClonersScriptOnTheDestination) {
    ShopDatabase source(dtSQLite, "source");
    // The source is on SQLite and the destination on PostgreSQL; the script is written for the
    // destination's kind, with names in double quotes.
    source.Run({"CREATE TABLE Prices (Id INTEGER NOT NULL PRIMARY KEY, Amount DECIMAL(15,2), Label VARCHAR(20))"});
    ShopDatabase destination(dtPostgreSql, "script_view");
    SetSides(destination, source);
    Tick("chkCommonTables1", {"Prices"});
    const Shown shown = GenerateScript();
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.kind, dtPostgreSql);
    EXPECT_THAT(shown.tableNames, ElementsAre("Prices"));
    EXPECT_THAT(shown.text, ::testing::StartsWith("CREATE TABLE \"Prices\" (\"Id\" "));
    // The comma inside (15,2) stays, while the comma after the closing parenthesis gets the break.
    EXPECT_THAT(shown.text, ::testing::HasSubstr("(15,2), \r\n\"Label\" "));
    // A successful generation shows no message box.
    EXPECT_THAT(dialogs_.Messages(), IsEmpty());
}

// With no table ticked the view still opens, with empty text and no table names, and no message is
// shown.
TEST_F(ScriptView, OpensEmptyWhenNoTableIsTicked) {
    ShopDatabase source(dtSQLite, "source");
    source.CreateShop();
    ShopDatabase destination(dtSQLite, "destination");
    SetSides(destination, source);
    const Shown shown = GenerateScript();
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.text, "");
    EXPECT_THAT(shown.tableNames, IsEmpty());
    EXPECT_THAT(dialogs_.Messages(), IsEmpty());
}

}  // namespace
