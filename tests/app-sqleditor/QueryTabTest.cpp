/*
 * Tests the SQL editor's query tab through a page control shown offscreen on a small SQLite file.
 * Each fixture test creates an Orders table with two rows, shows the editor with ShowEditor, runs
 * statements through RunQuery and waits until the tab's worker thread has reported and been freed.
 * It then reads what the tab shows in its grid, memo and bottom panel. ScriptedDialogs answers the
 * stop question and records each dialog, so tests can check what was asked and how often. The
 * cases cover naming of tab parts, editor setup, stopping a running statement, closing while
 * running, and column completion during a run.
 */
#include <gtest/gtest.h>

#include <Qsci/qscilexersql.h>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include "AppTestSupport.h"
#include "CompletionPopup.h"
#include "DBNavigator.h"
#include "DataSetModel.h"
#include "QdDbConnectionInfo.h"
#include "ScriptedServer.h"
#include "SqlEditor.h"
#include "SqlEditorTestSupport.h"
#include "SqlExecThread.h"
#include "SqliteTestDatabase.h"
#include "data/DataSet.h"

namespace {

using sqledtest::BottomPanel;
using sqledtest::Grid;
using sqledtest::Memo;
using sqledtest::MemoColour;
using sqledtest::MemoText;
using sqledtest::RunAndWait;
using sqledtest::ShowEditor;
using sqledtest::WaitIdle;

// Text colour the memo takes for errors and for the blank-command message.
const QColor kMaroon(0x80, 0, 0);
// The whole question the tab asks when Execute is pressed during a run; compared in full, not by a
// part.
const QString kConfirmText = "An execution is running. Would you like to stop current execution?";

// Gives every test a fresh SQLite file and a description of it; dialogs_ supplies confirm answers
// and records the dialogs shown.
class QueryTab : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::EnsureApplication();
        // Three columns, one of them a quoted name with a space; GetTableFields later reads all 3
        // of them.
        database_.Run({"CREATE TABLE Orders (id INTEGER PRIMARY KEY, name TEXT, \"Unit Price\" REAL)",
                       "INSERT INTO Orders VALUES (1, 'first', 2.5), (2, 'second', 4)"});
        // The description the SQLite tabs use directly, not a copy of it.
        info_ = database_.Describe();
    }

    apptest::ScriptedDialogs dialogs_;
    testsupport::SqliteTestDatabase database_;
    std::unique_ptr<TQdDbConnectionInfo> info_;
};

// The first tab gets number 0, and each of its named children carries that number as a suffix.
TEST_F(QueryTab, IsNumberedFromZeroAndNamesItsPartsAfterTheNumber) {
    auto shown = ShowEditor(*info_);
    TKorvexTabSheet& first = *shown.tab;
    EXPECT_EQ(first.TabNumber(), "0");
    EXPECT_EQ(first.objectName(), "QueryTab0");
    EXPECT_EQ(shown.pageControl->tabText(0), "Query(0)");
    // The streamed part name tells which child was missing when one lookup fails.
    for (const char* part : {"txtSyn0", "FTopPanel0", "FSplitter0", "FBottomPanel0", "FErrorMemo0", "grd0",
                             "DBNavigator0", "FDataSource0"})
        EXPECT_NE(first.findChild<QObject*>(part), nullptr) << part;
    EXPECT_EQ(first.GetDataset()->Name(), "qr0");

    // AddTab numbers the next tab 1 and makes it the current page.
    TKorvexTabSheet* second = shown.pageControl->AddTab();
    EXPECT_EQ(second->objectName(), "QueryTab1");
    EXPECT_EQ(shown.pageControl->tabText(1), "Query(1)");
    EXPECT_EQ(shown.pageControl->currentWidget(), second);
}

// The lexer is declared first, so it is destroyed after the page control and the editor that point
// at it.
TEST_F(QueryTab, EditorIsSetUpForSql) {
    QsciLexerSQL lexer;
    apptest::EnsureApplication();
    QWidget host;
    TKorvexPageControl pageControl(&host, *info_);
    // Set before AddTab, and the editor the new tab creates takes it as its lexer.
    pageControl.SetHighlighter(&lexer);
    TSqlEditor& editor = *pageControl.AddTab()->Editor();
    EXPECT_EQ(editor.lexer(), &lexer);
    EXPECT_EQ(editor.tabWidth(), 2);
    EXPECT_TRUE(editor.tabIndents());
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeLine);
    EXPECT_EQ(editor.edgeColumn(), 120);
    EXPECT_GT(editor.marginWidth(0), 0);
    EXPECT_TRUE(editor.text().isEmpty());
    // the offscreen screen has 96 pixels per inch
    EXPECT_EQ(editor.FontSize(), 12);
    // every style, the lexer's keywords and comments too, in the editor's fixed-pitch font
    for (int style : {QsciLexerSQL::Default, QsciLexerSQL::Keyword, QsciLexerSQL::Comment}) {
        // Zero-filled, so QString reads a terminated name from what SCI_STYLEGETFONT copies in.
        char family[256] = {};
        editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style), family);
        EXPECT_EQ(QString(family), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()) << style;
        EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, static_cast<unsigned long>(style)), 12);
    }
    // A size change reaches the lexer's styles too, checked here on the keyword style.
    editor.SetFontSize(13);
    EXPECT_EQ(
        editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, static_cast<unsigned long>(QsciLexerSQL::Keyword)),
        13);
}

// Each row pairs a screen density with the point size expected; 72 and 96 both give 12, so the
// lower density gives no smaller size.
TEST(EditorFontSize, GrowsWithTheScreenDensityRoundedHalfToEven) {
    const std::pair<double, int> cases[] = {{72, 12}, {96, 12}, {120, 14}, {144, 15}, {168, 16}, {192, 18}};
    for (const auto& [pixelsPerInch, points] : cases)
        EXPECT_EQ(TKorvexPageControl::EditorFontSize(pixelsPerInch), points) << pixelsPerInch;
}

// A SQLite tab uses the page control's own description object, while a server description is
// copied into the tab.
TEST_F(QueryTab, SqliteTabWorksOnThePageControlsDescriptionOthersOnACopy) {
    {
        auto shown = ShowEditor(*info_);
        // The page control is destroyed at the end of this block, and info_ must still open after
        // that.
        EXPECT_EQ(&shown.tab->DbInfo(), info_.get());
    }
    // freeing the page control left the shared description whole
    EXPECT_NO_THROW(info_->Open());

    TQdDbConnectionInfo server(true);
    server.SetDbType(dtPostgreSql);
    server.SetServer("db.example");
    server.SetDatabase("sales");
    auto shown = ShowEditor(server);
    // A different object, yet it carries the same server and database.
    EXPECT_NE(&shown.tab->DbInfo(), &server);
    EXPECT_EQ(shown.tab->DbInfo().Server(), "db.example");
    EXPECT_EQ(shown.tab->DbInfo().Database(), "sales");
}

TEST_F(QueryTab, ResultPanelOpensWithTheFirstResult) {
    auto shown = ShowEditor(*info_);
    // The panel starts collapsed to 2 pixels or less and opens to 200 only when a result arrives.
    EXPECT_LE(BottomPanel(*shown.tab).height(), 2);
    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT id, name FROM Orders"));
    // Lets the layout apply the panel's new height before it is measured.
    QApplication::processEvents();
    EXPECT_EQ(BottomPanel(*shown.tab).height(), 200);
    EXPECT_TRUE(Grid(*shown.tab).isVisible());
    EXPECT_TRUE(Memo(*shown.tab).isHidden());
    EXPECT_TRUE(shown.tab->findChild<TDBNavigator*>("DBNavigator0")->isHidden());
    EXPECT_EQ(Grid(*shown.tab).model()->rowCount(), 2);
}

// While the worker owns the dataset, the data source is disabled and detached, so the grid and the
// navigator show nothing of it.
TEST_F(QueryTab, ControlsLetGoOfTheDatasetWhileTheWorkerHasIt) {
    auto shown = ShowEditor(*info_);
    TKorvexTabSheet& tab = *shown.tab;
    ASSERT_TRUE(RunAndWait(tab, "SELECT id, name FROM Orders"));
    auto* source = tab.findChild<TDataSource*>("FDataSource0");
    ASSERT_TRUE(source->Enabled());
    ASSERT_EQ(Grid(tab).model()->rowCount(), 2);

    // Start returns as soon as RunQuery has begun the run; the completion is delivered only when
    // events are processed, so the checks below see the running state.
    sqledtest::Start(tab, "SELECT id FROM Orders WHERE id = 1");
    // the worker closes and reopens the dataset: the grid and the navigator hold none of it
    EXPECT_FALSE(source->Enabled());
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(Grid(tab).model()->rowCount(), 0);
    EXPECT_EQ(Grid(tab).model()->columnCount(), 0);
    const auto* navigator = tab.findChild<TDBNavigator*>("DBNavigator0");
    for (const char* button : {"First", "Next", "Insert", "Refresh"})
        EXPECT_FALSE(navigator->Button(button)->isEnabled()) << button;

    ASSERT_TRUE(WaitIdle(tab));
    EXPECT_TRUE(source->Enabled());
    // On completion the data source is attached to the tab's dataset again, and the grid shows the
    // one row with id 1.
    EXPECT_EQ(source->DataSet(), tab.GetDataset());
    EXPECT_EQ(Grid(tab).model()->rowCount(), 1);
}

TEST_F(QueryTab, RunsTheSelectionOrElseTheWholeText) {
    auto shown = ShowEditor(*info_);
    TSqlEditor& editor = *shown.tab->Editor();
    editor.SetText("SELECT 1 AS whole");
    shown.tab->RunQuery();
    ASSERT_TRUE(WaitIdle(*shown.tab));
    EXPECT_EQ(Grid(*shown.tab).model()->headerData(0, Qt::Horizontal).toString(), "whole");

    editor.SetText("SELECT 1 AS first\nSELECT 2 AS picked");
    // Selects the second line from column 0 to 18, which is all of "SELECT 2 AS picked" (18
    // characters), so only that statement runs.
    editor.setSelection(1, 0, 1, 18);
    shown.tab->RunQuery();
    ASSERT_TRUE(WaitIdle(*shown.tab));
    EXPECT_EQ(Grid(*shown.tab).model()->headerData(0, Qt::Horizontal).toString(), "picked");
    EXPECT_EQ(Grid(*shown.tab).model()->data(Grid(*shown.tab).model()->index(0, 0)).toString(), "2");
}

// Text that is only spaces, tabs and line breaks counts as no command: a message is shown and no
// worker is started.
TEST_F(QueryTab, BlankTextShowsNoSqlCommandAndLeavesTheTabIdle) {
    auto shown = ShowEditor(*info_);
    shown.tab->Editor()->SetText(" \r\n\t ");
    shown.tab->RunQuery();
    EXPECT_FALSE(shown.tab->HasWorker());
    EXPECT_EQ(MemoText(*shown.tab), "No SqlCommand\n");
    EXPECT_TRUE(Memo(*shown.tab).font().bold());
    EXPECT_EQ(MemoColour(*shown.tab), kMaroon);
    // No thread was started anywhere, so no later run waits behind one.
    EXPECT_EQ(TSqlExecThread::RunningCount(), 0);

    // the next Execute runs at once, asking nothing
    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT name FROM Orders"));
    // Nothing was running, so the next Execute raised no question.
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(Grid(*shown.tab).model()->rowCount(), 2);
}

TEST_F(QueryTab, ConnectionThatCannotOpenShowsItsErrorAlone) {
    // Describes an SQLite file named missing.db that the test never creates.
    auto missing = testsupport::DescribeSqlite(database_.PathOf("missing.db"), deSqlDB);
    auto shown = ShowEditor(*missing);
    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT 1"));
    EXPECT_TRUE(sqledtest::ShowsMessage(*shown.tab));
    EXPECT_EQ(MemoColour(*shown.tab), kMaroon);
    // The failed open is reported as itself, not as a commit failure.
    EXPECT_FALSE(MemoText(*shown.tab).contains("Commit")) << MemoText(*shown.tab).toStdString();
    EXPECT_FALSE(shown.tab->HasWorker());
}

// Answering No keeps the run going; Yes marks the worker stopped, and the statement still runs to
// its end. Until it reports, Execute does nothing.
TEST_F(QueryTab, ExecuteWhileRunningAsksToStopAndAStoppedRunBlocksUntilItReports) {
    auto shown = ShowEditor(*info_);
    TKorvexTabSheet& tab = *shown.tab;
    QPointer<TSqlExecThread> worker = sqledtest::Start(tab, "SELECT name FROM Orders");
    ASSERT_NE(worker, nullptr);

    // Each question takes the next answer from this list.
    dialogs_.confirmAnswers = {false};
    tab.RunQuery();
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].caption, "Confirm");
    EXPECT_EQ(dialogs_.shown[0].text, kConfirmText);
    EXPECT_TRUE(tab.IsExecuting());
    EXPECT_EQ(tab.ExecThread(), worker);

    dialogs_.confirmAnswers = {true};
    tab.RunQuery();
    // Stopping only marks the worker; it stays attached to the tab until its completion is
    // handled.
    EXPECT_TRUE(worker->IsTerminated());
    EXPECT_FALSE(tab.IsExecuting());
    EXPECT_TRUE(tab.HasWorker());

    // stopped and not yet reported: Execute does nothing at all
    tab.RunQuery();
    // Still 2 questions: the third Execute asked nothing.
    EXPECT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(tab.ExecThread(), worker);

    // the stopped statement was not interrupted: its rows arrive and the tab is free again
    ASSERT_TRUE(WaitIdle(tab));
    // The QPointer turns null once WaitIdle has flushed the worker's deferred delete.
    EXPECT_EQ(worker, nullptr);
    EXPECT_EQ(Grid(tab).model()->rowCount(), 2);
    ASSERT_TRUE(RunAndWait(tab, "SELECT id FROM Orders WHERE id = 2"));
    // The earlier stop left nothing behind, so this run asked no question.
    EXPECT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(Grid(tab).model()->rowCount(), 1);
}

TEST_F(QueryTab, YesAfterTheRunEndedDuringTheQuestionStopsNothing) {
    auto shown = ShowEditor(*info_);
    TKorvexTabSheet& tab = *shown.tab;
    QPointer<TSqlExecThread> worker = sqledtest::Start(tab, "SELECT name FROM Orders");

    // while the question is open the statement finishes and its worker is freed
    dialogs_.onShown = [&](const apptest::ShownDialog&) { ASSERT_TRUE(WaitIdle(tab)); };
    dialogs_.confirmAnswers = {true};
    tab.RunQuery();
    // Cleared so that later questions don't wait again.
    dialogs_.onShown = nullptr;
    EXPECT_EQ(worker, nullptr);
    EXPECT_FALSE(tab.HasWorker());

    // nothing was left stopped: the next Execute runs without a question
    ASSERT_TRUE(RunAndWait(tab, "SELECT id FROM Orders"));
    // Only the one question from the Yes above was shown.
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(Grid(tab).model()->rowCount(), 2);
}

TEST_F(QueryTab, MemoColumnShowsItsTextInTheGrid) {
    auto shown = ShowEditor(*info_);
    ASSERT_TRUE(RunAndWait(*shown.tab, "SELECT name FROM Orders ORDER BY id"));
    QTableView& grid = Grid(*shown.tab);
    const QModelIndex cell = grid.model()->index(0, 0);
    // The TEXT column name is read as a memo field, the case this test covers.
    ASSERT_EQ(cell.data(TDataSetTableModel::FieldTypeRole).toInt(), ftMemo);
    EXPECT_EQ(cell.data().toString(), "first");

    // the cell drawing puts the text there, not a placeholder and not nothing
    auto render = [&](const QModelIndex& index) {
        QImage image(100, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = grid.palette();
        option.font = grid.font();
        grid.itemDelegate()->paint(&painter, option, index);
        return image;
    };
    // An image of only the background colour; the drawn cell must differ from it.
    QImage empty(100, 20, QImage::Format_RGB32);
    empty.fill(grid.palette().base().color());
    EXPECT_NE(render(cell), empty);
}

// Destroying the host while a statement runs must not destroy the tab before its completion is
// handled.
TEST_F(QueryTab, ClosingThePageControlWhileRunningKeepsTheTabUntilItsCompletion) {
    auto shown = ShowEditor(*info_);
    QPointer<TKorvexTabSheet> tab = shown.tab;
    sqledtest::Start(*tab, "SELECT name FROM Orders");
    EXPECT_TRUE(shown.pageControl->IsExecuting());
    // While the run lasts, the shared description reports a statement running on it.
    EXPECT_TRUE(StatementRunsOn(*info_));

    // Destroying the host also destroys the page control it owns; the tab outlives both.
    shown.host.reset();  // the dialog closes and is freed
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->HasWorker());

    // Ends when the tab is gone or has no worker, whichever comes first.
    EXPECT_TRUE(apptest::WaitUntil([&] { return tab == nullptr || !tab->HasWorker(); }));
    // The tab removes itself through a deferred delete, so the posted deletes are run before the
    // check.
    sqledtest::FlushDeferredDeletes();
    EXPECT_EQ(tab, nullptr);  // it handled its completion, then went
    EXPECT_FALSE(StatementRunsOn(*info_));
    EXPECT_EQ(TSqlExecThread::RunningCount(), 0);
}

TEST_F(QueryTab, SqliteColumnsAreNotReadWhileAStatementRunsOnTheSharedDescription) {
    auto shown = ShowEditor(*info_);
    // Makes Orders a known table, so the alias o in "Orders o" resolves to it.
    shown.pageControl->TableNames().Add("Orders");
    TKorvexTabSheet& tab = *shown.tab;
    sqledtest::Start(tab, "SELECT name FROM Orders o");

    // typing "o." asks for the columns of Orders: refused with a message, not read
    tab.Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    tab.Editor()->setFocus();
    QTest::keyClick(tab.Editor(), ' ');
    QTest::keyClick(tab.Editor(), 'o');
    QTest::keyClick(tab.Editor(), '.');
    // Exactly one error dialog: the column read was refused once, and no completion list opened.
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_TRUE(dialogs_.Errors()[0].contains("cannot be read while a statement is running"))
        << dialogs_.Errors()[0].toStdString();
    EXPECT_FALSE(shown.pageControl->Completion().IsOpen());

    ASSERT_TRUE(WaitIdle(tab));
    TStringList columns;
    shown.pageControl->GetTableFields("Orders", "", columns);
    // After the run, the same request reads id, name and "Unit Price".
    EXPECT_EQ(columns.Count(), 3);
}

// Against a scripted Oracle server, the closing semicolon is removed and the one inside the
// literal is kept.
TEST(OracleQueryTab, StatementReachesTheServerWithoutItsClosingSemicolon) {
    apptest::EnsureApplication();
    apptest::ScriptedDialogs dialogs;
    scripted::ScriptedServer server(drivers::ServerKind::Oracle);
    // Registers an answer with no rows for exactly the statement without its semicolon.
    server.Answer("UPDATE t SET a = 'x;y'", scripted::Rows({}, {}));
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtOracle);
    info.SetDbEngineType(deZeos);
    info.SetServer("ora.example");
    info.SetDatabase("ORCL");
    auto shown = ShowEditor(info);
    ASSERT_TRUE(RunAndWait(*shown.tab, "UPDATE t SET a = 'x;y';"));
    const std::vector<std::string> sent = server.TakeStatements();
    // Looks for the exact text among all statements the server received.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "UPDATE t SET a = 'x;y'"), sent.end());
    // An UPDATE is reported as a statement with its affected row count, 0 here.
    EXPECT_EQ(MemoText(*shown.tab), "Command successfully executed. Rows affected (0)\n");
}

}  // namespace
