/*
 * Tests the SQL editor's completion in two parts. First, on a bare TKorvexPageControl, it checks
 * how aliases, variables and bracketed names are parsed out of text. Then, through a shown editor
 * on a small SQLite table, it checks which words the popup offers and in what order and kinds, and
 * how typing and choosing edit the text. It also covers which keys open the popup, which words are
 * links, and how items are drawn. The Completion fixture fills every page control with the same
 * tables, functions and procedure, so each offer is compared as an exact list of item and kind.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include "AppTestSupport.h"
#include "CompletionPopup.h"
#include "QdDbConnectionInfo.h"
#include "SqlEditor.h"
#include "SqlEditorTestSupport.h"
#include "SqliteTestDatabase.h"

namespace {

using Strings = std::vector<std::string>;
using Offer = std::vector<std::pair<std::string, std::string>>;  // item, kind

// Copies the list's items into a vector so that EXPECT_EQ can compare and print them.
Strings Items(const TStringList& list) { return list.Items(); }

// ---- alias parsing, variables and bracketed names: no connection needed ----

class AliasParsing : public ::testing::Test {
protected:
    void SetUp() override { apptest::EnsureApplication(); }
    TKorvexPageControl& PageControl(const Strings& tables) {
        // Each call replaces the previous page control, so a case starts with no tables or aliases
        // left over from the case before.
        pageControl_ = std::make_unique<TKorvexPageControl>(nullptr, info_);
        for (const std::string& table : tables) pageControl_->TableNames().Add(table);
        return *pageControl_;
    }
    TQdDbConnectionInfo info_;
    std::unique_ptr<TKorvexPageControl> pageControl_;
};

struct AliasCase {
    Strings tables;
    std::string line;
    Strings aliases;
};

TEST_F(AliasParsing, FindsTheWordAfterEachTableAndAfterEachBracketedName) {
    // The alias is the word right after a known table name, matched in any letter case and
    // recorded with the table as it is written in the text. Nothing is recorded when no word
    // follows or when two blanks come before it. Even a keyword such as WHERE counts as an alias.
    // A later alias of the same table replaces the earlier one, as "b=Orders" shows.
    const AliasCase cases[] = {
        {{"Orders"}, "FROM Orders o", {"o=Orders"}},
        {{"Orders"}, "FROM orders o", {"o=orders"}},
        {{"Orders"}, "FROM Orders WHERE a = 1", {"WHERE=Orders"}},
        {{"Orders"}, "FROM Orders", {}},
        {{"Orders"}, "FROM Orders  o", {}},
        {{"Orders"}, "   \t", {}},
        {{"Orders"}, "FROM [Orders] o", {"o=Orders"}},
        {{"Orders"}, "FROM `Orders` o", {"o=Orders"}},
        {{"Order Details"}, "FROM [Order Details] od", {"od=Order Details"}},
        {{"Order Details"}, "FROM \"Order Details\" od", {"od=Order Details"}},
        {{"Order Details"}, "FROM [Order Details]", {}},
        {{"Orders"}, "FROM Orders a JOIN Orders b ON", {"b=Orders"}},
        {{"Orders", "Customers"}, "FROM Orders o JOIN Customers c ON", {"o=Orders", "c=Customers"}},
    };
    for (const AliasCase& c : cases) {
        TKorvexPageControl& pageControl = PageControl(c.tables);
        pageControl.ParseAliases(c.line);
        EXPECT_EQ(Items(pageControl.Aliases()), c.aliases) << c.line;
        // AliasTables has exactly one entry for each alias.
        EXPECT_EQ(pageControl.AliasTables().Count(), static_cast<int>(c.aliases.size())) << c.line;
    }
}

TEST(CompletionWords, VariablesAreAtSignsStartingAWholeWord) {
    // A variable is "@" at the start of a word, followed by letters, digits or underscores, and is
    // kept with its "@". Duplicates are kept. An "@" inside a word or standing alone is skipped,
    // and "@@x" gives "@x".
    const std::pair<std::string, Strings> cases[] = {
        {"WHERE a = @a AND b = @b", {"@a", "@b"}},
        {"@id, @id", {"@id", "@id"}},
        {"(@name_1+@n2)", {"@name_1", "@n2"}},
        {"mail to x@host or @ alone", {}},
        {"@@x", {"@x"}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        TStringList found;
        TKorvexPageControl::FindVariables(text, found);
        EXPECT_EQ(Items(found), expected) << text;
    }
}

TEST(CompletionWords, BracketedNamesEndAtTheFirstClosingBracket) {
    // A name runs from "[" to the first "]", brackets included, so "[a]]" gives "[a]". An unclosed
    // bracket gives nothing.
    const std::pair<std::string, Strings> cases[] = {
        {"FROM [a] JOIN [b c] ON", {"[a]", "[b c]"}},
        {"[a]]", {"[a]"}},
        {"[unclosed", {}},
        {"no brackets", {}},
    };
    for (const auto& [text, expected] : cases) {
        TStringList found;
        TKorvexPageControl::FindBracketedNames(text, found);
        EXPECT_EQ(Items(found), expected) << text;
    }
}

// ---- what the popup offers, through a real editor ----

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::EnsureApplication();
        // "Unit Price" has a blank, so it is offered bracketed on SQLite. "nameless" shares its
        // beginning with "name", so "na" matches two columns.
        database_.Run({"CREATE TABLE Orders (id INTEGER, name TEXT, \"Unit Price\" REAL, nameless INTEGER)"});
        sqlite_ = database_.Describe();
    }

    // A shown page control on a description of `kind` (SQLite: the test database).
    TKorvexPageControl& Open(TQdDatabaseType kind) {
        if (kind != dtSQLite) {
            // Kinds other than SQLite get a description with only the database type set; the tests
            // show that this type decides how a name with blanks is quoted in the offers.
            other_ = std::make_unique<TQdDbConnectionInfo>(true);
            other_->SetDbType(kind);
        }
        shown_ = sqledtest::ShowEditor(kind == dtSQLite ? *sqlite_ : *other_);
        TKorvexPageControl& pageControl = *shown_.pageControl;
        // "Order Details" holds a blank. "ORD" and "OrderTotals" begin like "ord", the prefix
        // typed in several cases.
        for (const char* table : {"Orders", "Order Details", "Customers"}) pageControl.TableNames().Add(table);
        for (const char* word : {"COUNT", "ORD"}) pageControl.FuncWords().Add(word);
        pageControl.ProcedureNames().Add("OrderTotals");
        return pageControl;
    }
    TSqlEditor& Editor() { return *shown_.tab->Editor(); }
    TCompletionPopup& Popup() { return shown_.pageControl->Completion(); }

    // Puts `text` in the editor with the caret at its end and opens the completion.
    Offer OpenAt(const std::string& text) {
        Editor().SetText(text);
        // Puts the caret at the end, where the completion takes the word being typed.
        Editor().SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        shown_.pageControl->OpenCompletion();
        return Offered();
    }
    Offer Offered() const {
        Offer offer;
        const auto& items = shown_.pageControl->Completion().ItemList();
        // Pairs each item with the kind at the same index, so the test relies on ItemKinds being
        // at least as long as ItemList.
        for (size_t i = 0; i < items.size(); ++i)
            offer.emplace_back(items[i], shown_.pageControl->ItemKinds()[static_cast<int>(i)]);
        return offer;
    }
    // Types into the open popup as a person does: its list has the keyboard.
    void TypeIntoPopup(const QString& keys) {
        QWidget* list = Popup().findChild<QListView*>();
        // Each character is sent to the popup's list view, not to the editor, because the list has
        // the keyboard while the popup is open.
        for (const QChar key : keys) QTest::keyClick(list, key.toLatin1());
    }

    apptest::ScriptedDialogs dialogs_;
    testsupport::SqliteTestDatabase database_;
    std::unique_ptr<TQdDbConnectionInfo> sqlite_;
    std::unique_ptr<TQdDbConnectionInfo> other_;
    sqledtest::ShownEditor shown_;
};

struct ListCase {
    TQdDatabaseType kind;
    std::string text;  // the caret at its end
    Offer offer;
};

TEST_F(Completion, OffersItsWordsInTheirOrderAndKinds) {
    // Nothing typed: the tables sorted by name, then the functions, then the procedure, then one
    // variable per occurrence, each without its "@".
    const Offer everything = {
        {"Customers", "TABLE"}, {"Order Details", "TABLE"}, {"Orders", "TABLE"}, {"COUNT", "FUNC"},
        {"ORD", "FUNC"},        {"OrderTotals", "PROC"},    {"ord", "VAR"},      {"ord", "VAR"}};
    Offer onMsSql = everything;
    // On MS SQL the name with a blank is offered in brackets and on Oracle in double quotes; on
    // MySQL it is offered as is.
    onMsSql[1].first = "[Order Details]";
    Offer onOracle = everything;
    onOracle[1].first = "\"Order Details\"";
    // With "ord" typed, "Order Details", "Orders" and "ORD" match in any letter case, "Customers",
    // "COUNT" and the procedure's order aside. The variable is offered even though it is not the
    // typed word, and here it comes before the procedure.
    const ListCase cases[] = {
        // nothing typed: everything, names with blanks as the server reads them, variables without "@"
        {dtMySql, "SELECT @ord, @ord FROM ", everything},
        {dtMsSql, "SELECT @ord, @ord FROM ", onMsSql},
        {dtOracle, "SELECT @ord, @ord FROM ", onOracle},
        // a beginning: what begins with it in any letter case, and every variable
        {dtMySql,
         "SELECT @ord FROM ord",
         {{"Order Details", "TABLE"}, {"Orders", "TABLE"}, {"ORD", "FUNC"}, {"ord", "VAR"}, {"OrderTotals", "PROC"}}},
        {dtMySql, "SELECT @ord FROM cus", {{"Customers", "TABLE"}, {"ord", "VAR"}}},
        {dtMySql, "SELECT 1 FROM xyz", {}},
    };
    // Open shows a new editor for each case, so nothing carries over from one kind to the next.
    for (const ListCase& c : cases) {
        Open(c.kind);
        EXPECT_EQ(OpenAt(c.text), c.offer) << c.text << " on kind " << c.kind;
        // An empty offer leaves the popup closed.
        EXPECT_EQ(Popup().IsOpen(), !c.offer.empty()) << c.text;
        Popup().Close();
    }
}

TEST_F(Completion, TypingWhileOpenRefinesTheListWithVariablesAsWritten) {
    Open(dtMySql);
    OpenAt("SELECT @ord FROM O");
    ASSERT_TRUE(Popup().IsOpen());
    // The keys are inserted into the editor, making "Orders", and the list narrows as they are
    // typed. The variable is now shown with its "@", and the first item stays selected.
    TypeIntoPopup("rders");
    EXPECT_EQ(Editor().Text(), "SELECT @ord FROM Orders");
    EXPECT_EQ(Offered(), (Offer{{"Orders", "TABLE"}, {"@ord", "VAR"}}));
    EXPECT_EQ(Popup().Position(), 0);

    // "Ordersx" matches no table, so only the variable is left.
    TypeIntoPopup("x");
    EXPECT_EQ(Offered(), (Offer{{"@ord", "VAR"}}));
    // a blank ends the word and the popup
    TypeIntoPopup(" ");
    EXPECT_FALSE(Popup().IsOpen());
}

TEST_F(Completion, AfterAnAliasAndAPeriodOffersTheTablesColumns) {
    Open(dtSQLite);
    // After an alias or a table name followed by a period, the offers are that table's columns, of
    // kind FIELD, with a name holding a blank in brackets. The typed prefix matches in any letter
    // case. An unknown alias offers nothing.
    const std::pair<std::string, Offer> cases[] = {
        {"SELECT o.", {{"id", "FIELD"}, {"name", "FIELD"}, {"nameless", "FIELD"}, {"[Unit Price]", "FIELD"}}},
        {"SELECT o.NA", {{"name", "FIELD"}, {"nameless", "FIELD"}}},
        {"SELECT Orders.u", {{"[Unit Price]", "FIELD"}}},
        {"SELECT x.", {}},
    };
    for (const auto& [text, offer] : cases) {
        // the new text's first line (where the caret starts) records o=Orders
        EXPECT_EQ(OpenAt("FROM Orders o\n" + text), offer) << text;
        // Each OpenAt replaces the whole text, yet the alias list ends up holding o=Orders only
        // once.
        EXPECT_EQ(Items(shown_.pageControl->Aliases()), Strings{"o=Orders"});
        Popup().Close();
    }
}

TEST_F(Completion, ChoosingAColumnKeepsTheAliasBeforeThePeriod) {
    Open(dtSQLite);
    OpenAt("FROM Orders o\nSELECT o.na");
    ASSERT_TRUE(Popup().IsOpen());
    // Index 1 among the offers for "na" is "nameless".
    Popup().SetPosition(1);  // nameless
    // Return takes the chosen column. Only "na" after the period is replaced, and the popup
    // closes.
    QTest::keyClick(Popup().findChild<QListView*>(), Qt::Key_Return);
    EXPECT_EQ(Editor().Text(), "FROM Orders o\nSELECT o.nameless");
    EXPECT_FALSE(Popup().IsOpen());

    // and a word without a period is replaced whole
    OpenAt("SELECT COU");
    // "COU" matches only "COUNT", so the selected item is COUNT.
    Popup().ChooseSelected();
    EXPECT_EQ(Editor().Text(), "SELECT COUNT");
}

TEST_F(Completion, KeysOpenTheCompletionAndRebuildTheAliases) {
    TKorvexPageControl& pageControl = Open(dtSQLite);
    TSqlEditor& editor = Editor();
    editor.setFocus();

    // Ctrl+Space opens it and types nothing
    editor.SetText("SELECT Cus");
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // Ctrl+Space opens the popup on "Cus" without inserting a blank.
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(Popup().IsOpen());
    EXPECT_EQ(editor.Text(), "SELECT Cus");
    Popup().Close();

    // the period of the main keyboard opens it; the keypad's does not
    editor.SetText("FROM Orders o WHERE ");
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // The keypad's period is sent with KeypadModifier and does not open the popup.
    QTest::keyClick(&editor, '.', Qt::KeypadModifier);
    EXPECT_FALSE(Popup().IsOpen());
    editor.SetText("FROM Orders o WHERE o");
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(&editor, '.');
    EXPECT_TRUE(Popup().IsOpen());
    // After "o." the first column offered is "id".
    EXPECT_EQ(Offered().front(), (std::pair<std::string, std::string>{"id", "FIELD"}));
    Popup().Close();

    // aliases of deleted text stay until Delete or a paste rebuilds them from every line
    editor.SetText("FROM Orders o\nSELECT 1");
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    ASSERT_EQ(Items(pageControl.Aliases()), Strings{"o=Orders"});
    editor.setSelection(0, 12, 0, 13);
    editor.removeSelectedText();
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // Removing text this way does not rebuild the aliases, so o=Orders remains.
    EXPECT_EQ(Items(pageControl.Aliases()), Strings{"o=Orders"});
    // Delete rebuilds the aliases from every line. "FROM Orders " now has no word after the table,
    // so the list empties.
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_TRUE(pageControl.Aliases().IsEmpty());
    QApplication::clipboard()->setText("\nFROM Customers c");
    // The paste rebuilds the aliases from every line, and the pasted line yields c=Customers.
    QTest::keyClick(&editor, 'v', Qt::ControlModifier);
    EXPECT_EQ(Items(pageControl.Aliases()), Strings{"c=Customers"});
}

TEST_F(Completion, LinksOnlyOnKnownTableAndProcedureNames) {
    Open(dtSQLite);
    // Whole table or procedure names are links in any letter case. A table's prefix ("Order") and
    // a column ("name") are not.
    for (const auto& [word, isLink] : std::vector<std::pair<std::string, bool>>{
             {"orders", true}, {"Customers", true}, {"ordertotals", true}, {"Order", false}, {"name", false}})
        EXPECT_EQ(shown_.tab->EditorMouseLink(word), isLink) << word;
}

TEST_F(Completion, ItemsAreDrawnWithTheIconOfTheirKind) {
    TKorvexPageControl& pageControl = Open(dtSQLite);
    QPixmap field(16, 16);
    field.fill(Qt::red);
    QPixmap procedure(16, 16);
    procedure.fill(Qt::blue);
    pageControl.SetFieldIcon(field);
    pageControl.SetProcIcon(procedure);

    auto pixelAt = [&](int index, QPoint at, bool selected = false) {
        // One item high and filled green, so a pixel the painter leaves untouched would show
        // green.
        QImage image(200, TCompletionPopup::kItemHeight, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = QApplication::palette();
        if (selected) option.state |= QStyle::State_Selected;
        pageControl.CompletionPaintItem(painter, option, index);
        return image.pixelColor(at);
    };
    // With nothing typed the offers come in the `everything` order, so index 5 is OrderTotals and
    // is drawn with the blue procedure icon.
    OpenAt("");  // tables 0-2, functions 3-4, the procedure 5
    EXPECT_EQ(pixelAt(5, {2, 2}), QColor(Qt::blue));
    // A table item draws no icon, so (2,2) shows the palette's Base colour, or Highlight when the
    // item is selected.
    EXPECT_EQ(pixelAt(0, {2, 2}), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(pixelAt(0, {2, 2}, true), QApplication::palette().color(QPalette::Highlight));
    // The row's far edge is painted too, not just the text area.
    EXPECT_EQ(pixelAt(0, {199, 16}), QApplication::palette().color(QPalette::Base));  // the whole row is filled
    OpenAt("FROM Orders o WHERE o.");
    // After "o." index 0 is the column id, drawn with the red field icon.
    EXPECT_EQ(pixelAt(0, {2, 2}), QColor(Qt::red));
    // an index without a kind draws no icon
    EXPECT_EQ(pixelAt(99, {2, 2}), QApplication::palette().color(QPalette::Base));
}

}  // namespace
