// The custom-SQL editor behind "...": the text it takes over, a selection run on the
// source, and what the window does while a statement it started still runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "KorvexCtrls.h"
#include "MainWindowDriver.h"
#include "ShopSchema.h"
#include "SqlEditor.h"
#include "SqlExecThread.h"
#include "SqliteLock.h"

namespace {

using apptest::ShopDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The editor dialog's parts, found by name.
struct EditorDialog {
    QDialog& dialog;
    TKorvexPageControl& pageControl;
    TKorvexTabSheet& tab;

    TSqlEditor& Editor() const { return *tab.Editor(); }
    void Click(const char* name) const {
        auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button != nullptr)
            button->click();
        else
            ADD_FAILURE() << "the dialog has no button " << name;
    }
    void Execute() const { Click("ExecuteButton"); }
    // Waits until the statement has reported back; false on time-out.
    bool WaitForResult() const {
        QPointer<TKorvexTabSheet> watched = &tab;
        return apptest::WaitUntil([watched] { return watched == nullptr || !watched->HasWorker(); }, 60000);
    }
    QTableView& Grid() const { return *tab.findChild<QTableView*>("grd0"); }
    QString Memo() const { return tab.findChild<QPlainTextEdit*>("FErrorMemo0")->toPlainText(); }
};

class SqlEditorDialog : public apptest::MainWindowTest {
protected:
    // Both sides on `kind`, the source with the shop's rows; custom SQL ticked.
    void SetUpSides(TQdDatabaseType kind) {
        source_ = std::make_unique<ShopDatabase>(kind, "editor_source");
        source_->CreateShop();
        destination_ = std::make_unique<ShopDatabase>(dtSQLite, "editor_destination");
        destination_->CreateShop(false);
        SetSides(*destination_, *source_);
        Click("chkCustomSql");
    }
    // Opens "..." and runs `action` on the dialog, which it is to close.
    void WithEditor(const std::function<void(const EditorDialog&)>& action) {
        bool opened = false;
        apptest::OnNextModal([&](QDialog& dialog) {
            opened = true;
            auto* pageControl = dialog.findChild<TKorvexPageControl*>();
            auto* tab = pageControl != nullptr ? pageControl->findChild<TKorvexTabSheet*>("QueryTab0") : nullptr;
            if (tab != nullptr)
                action({dialog, *pageControl, *tab});
            else
                ADD_FAILURE() << "the dialog has no SQL editor with a query tab";
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                dialog.reject();
            }
        });
        Click("btnKorvex");
        ASSERT_TRUE(opened);
    }
    QString CustomSql() { return Get<QLineEdit>("txtCustomSQL").text(); }

    std::unique_ptr<ShopDatabase> source_;
    std::unique_ptr<ShopDatabase> destination_;
};

TEST_F(SqlEditorDialog, OkTakesTheEditorsTextOverWholeAndCancelKeepsTheCustomSql) {
    SetUpSides(dtSQLite);
    ASSERT_EQ(CustomSql(), "SELECT * FROM Customers");
    // Longer than a one-line box holds by default, over several lines, with a comment
    // that would swallow the rest were the line breaks lost.
    std::string written = "-- the customers of one city\nSELECT Id, Name\nFROM Customers\nWHERE City = 'Cork'";
    written += "\n/*" + std::string(40000, 'x') + "*/";

    WithEditor([&](const EditorDialog& editor) {
        EXPECT_EQ(editor.dialog.size(), QSize(1024, 768));
        EXPECT_EQ(editor.Editor().Text(), "SELECT * FROM Customers");
        EXPECT_EQ(&editor.pageControl.DbInfo(), &editor.tab.DbInfo()) << "an SQLite tab works on the source itself";
        EXPECT_EQ(editor.pageControl.DbInfo().Database(), source_->Database());
        ASSERT_EQ(editor.pageControl.TableNames().Count(), 1);
        EXPECT_EQ(editor.pageControl.TableNames()[0], "Customers");
        EXPECT_GE(editor.pageControl.FuncWords().IndexOf("SELECT"), 0);
        EXPECT_GE(editor.pageControl.FuncWords().IndexOf("WRITETEXT"), 0);
        EXPECT_FALSE(editor.pageControl.FieldIcon().isNull());
        EXPECT_FALSE(editor.pageControl.ProcIcon().isNull());
        auto* execute = editor.dialog.findChild<QToolButton*>("ExecuteButton");
        ASSERT_NE(execute, nullptr);
        EXPECT_EQ(execute->text(), "Execute");
        EXPECT_EQ(execute->width(), 80);

        editor.Editor().SetText("SELECT 1");
        editor.Click("btnEditorCancel");
    });
    EXPECT_EQ(CustomSql(), "SELECT * FROM Customers");

    WithEditor([&](const EditorDialog& editor) {
        editor.Editor().SetText(written);
        editor.Click("btnEditorOK");
    });
    EXPECT_EQ(CustomSql().toStdString(), written);
    WithEditor([&](const EditorDialog& editor) {
        EXPECT_EQ(editor.Editor().Text(), written);
        editor.dialog.reject();  // Escape, or the window's close button
    });
    EXPECT_EQ(CustomSql().toStdString(), written);

    // The text taken over is what the copy reads: one customer of Rome.
    const apptest::ShownReport report = ImportAndReadReport();
    EXPECT_THAT(report.lines, ElementsAre(QString(44, '='), "Imported Rows Count: 1"));
    EXPECT_THAT(dialogs_.Errors(), IsEmpty());
}

class SqlEditorOnSource : public SqlEditorDialog, public ::testing::WithParamInterface<TQdDatabaseType> {};

// Only the selected statement runs; the DELETE beside it never reaches the server.
TEST_P(SqlEditorOnSource, ExecuteRunsTheSelectionOnTheSource) {
    SetUpSides(GetParam());
    const std::string select =
        "SELECT " + source_->Q("Name") + " FROM " + source_->Q("Customers") + " ORDER BY " + source_->Q("Id");
    const std::string text = select + ";\nDELETE FROM " + source_->Q("Customers");
    WithEditor([&](const EditorDialog& editor) {
        editor.Editor().SetText(text);
        editor.Editor().setSelection(0, 0, 0, static_cast<int>(select.size()));
        editor.Execute();
        ASSERT_TRUE(editor.WaitForResult());
        EXPECT_TRUE(editor.Grid().isVisible()) << editor.Memo().toStdString();
        ASSERT_EQ(editor.Grid().model()->rowCount(), 3);
        EXPECT_EQ(editor.Grid().model()->index(1, 0).data().toString(), "Bert");
        editor.Click("btnEditorOK");
    });
    EXPECT_EQ(CustomSql().toStdString(), text) << "OK takes the whole text, run or not";

    // Typed over a selection, the text runs whole: nothing is selected any more.
    WithEditor([&](const EditorDialog& editor) {
        editor.Editor().setFocus();
        QTest::keyClick(&editor.Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&editor.Editor(), "SELECT 42");
        editor.Execute();
        ASSERT_TRUE(editor.WaitForResult());
        EXPECT_TRUE(editor.Grid().isVisible()) << editor.Memo().toStdString();
        EXPECT_EQ(editor.Grid().model()->index(0, 0).data().toString(), "42");
        editor.Click("btnEditorCancel");
    });
    EXPECT_EQ(source_->Rows("Customers", {"Id"}).size(), 3u);
    EXPECT_THAT(dialogs_.shown, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sources, SqlEditorOnSource, ::testing::Values(dtSQLite, dtPostgreSql),
                         [](const auto& info) { return info.param == dtSQLite ? "Sqlite" : "PostgreSql"; });

// A server source: the tab works on a connection of its own, so the window goes on, and
// the tab lives until the statement it sent has reported back.
TEST_F(SqlEditorDialog, ClosingWhileAStatementRunsKeepsTheTabUntilItsCompletion) {
    SetUpSides(dtPostgreSql);
    QPointer<TKorvexTabSheet> running;
    WithEditor([&](const EditorDialog& editor) {
        editor.Editor().SetText("SELECT pg_sleep(1.5)");
        editor.Execute();
        running = &editor.tab;
        editor.Click("btnEditorCancel");
    });
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->HasWorker());

    // Another editor opens meanwhile, on a tab of its own.
    WithEditor([&](const EditorDialog& editor) {
        EXPECT_NE(&editor.tab, running.data());
        editor.Click("btnEditorCancel");
    });
    ASSERT_TRUE(apptest::WaitUntil([&] { return running == nullptr; }, 60000));
    EXPECT_EQ(TSqlExecThread::RunningCount(), 0);
    EXPECT_THAT(dialogs_.shown, IsEmpty());
    Click("chkCustomSql");  // the table's own rows: the offered SELECT names it unquoted
    EXPECT_EQ(ImportAndReadReport().header, "Import Successful");
}

// An SQLite source is the editor's own connection while its statement runs: the window
// refuses to use it meanwhile, and picks up where it was once the statement has ended.
TEST_F(SqlEditorDialog, SqliteSourceIsLeftToTheEditorsStatementUntilItEnds) {
    SetUpSides(dtSQLite);
    // Another connection's lock keeps the editor's statement waiting until it is let go.
    auto lock = std::make_unique<apptest::SqliteLock>(source_->Database());
    QPointer<TKorvexTabSheet> running;
    WithEditor([&](const EditorDialog& editor) {
        editor.Editor().SetText("SELECT count(*) FROM Customers");
        editor.Execute();
        running = &editor.tab;
        editor.Click("btnEditorCancel");
    });
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(running->HasWorker());

    const QString refusal =
        "A statement of the SQL editor is still running on the source connection. Try again when it has finished.";
    Import(0);
    Pick("cmbSourceTable", "Orders");
    EXPECT_EQ(Get<QComboBox>("cmbSourceTable").currentText(), "Customers") << "the box shows what is in effect";
    EXPECT_THAT(ListLines("lstColumnsMapping"), ElementsAre("City=City", "Id=Id", "Name=Name"));
    Import(2);
    Click("btnKorvex");  // no second editor opens on the busy connection
    EXPECT_THAT(dialogs_.Messages(), ElementsAre(refusal, refusal, refusal, refusal));
    EXPECT_EQ(destination_->Rows("Customers", {"Id"}).size(), 0u);
    ASSERT_TRUE(running != nullptr && running->HasWorker()) << "the statement ended before the window was tried";

    lock.reset();
    ASSERT_TRUE(apptest::WaitUntil([&] { return running == nullptr; }, 60000));
    const apptest::ShownReport report = ImportAndReadReport();
    EXPECT_EQ(report.header, "Import Successful");
    EXPECT_EQ(destination_->Rows("Customers", {"Id"}).size(), 3u);
}

}  // namespace
