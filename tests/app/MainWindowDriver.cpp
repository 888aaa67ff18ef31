/*
 * Implements the fixture that drives the main window as a person would: each test starts the
 * application if needed, builds the program's forms afresh, shows the main window and acts through
 * controls found by name. Setting a side arms OnNextModal before clicking that side's button, so
 * the connection dialog the click opens is filled and accepted inside its own event loop.
 * ImportAndReadReport reads the report form of a single-table run the same way, while the scripted
 * dialogs record every message box meanwhile.
 */
#include "MainWindowDriver.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "EditTextFormU.h"
#include "ShopSchema.h"
#include "TestServers.h"

namespace apptest {

DialogConnection ConnectionOf(const ShopDatabase& database) {
    DialogConnection side;
    side.kind = database.Kind();
    side.database = database.Database();
    // SQLite needs only the file path; the server fields stay empty and the port stays 0.
    if (side.kind == dtSQLite) return side;
    // Every kind other than SQLite and PostgreSQL is given the MariaDB settings.
    const testsupport::ServerSettings& server =
        side.kind == dtPostgreSql ? testsupport::PostgreSql() : testsupport::MariaDb();
    side.server = server.host;
    side.port = server.port;
    side.user = server.user;
    side.password = server.password;
    return side;
}

MainWindowTest::MainWindowTest() {
    EnsureApplication();
    // temp_ and dialogs_ are already constructed here, so start-up finds the test folder and the
    // scripted dialogs in place.
    forms_ = std::make_unique<TApplicationForms>();
    Window().show();
}

// Reset in the destructor body, before any member is destroyed, so the forms' teardown still sees
// the scripted dialogs and the redirected TMPDIR.
MainWindowTest::~MainWindowTest() { forms_.reset(); }

void MainWindowTest::Click(const char* button) { Get<QAbstractButton>(button).click(); }

void MainWindowTest::SetDestination(const DialogConnection& side) {
    // The side is captured by value, because the action runs later, inside the dialog's event
    // loop.
    OnNextModal([side](QDialog& dialog) { ConnectDialog(dialog, side); });
    Click("btnDestCon");
}

void MainWindowTest::SetSource(const DialogConnection& side) {
    OnNextModal([side](QDialog& dialog) { ConnectDialog(dialog, side); });
    Click("btnSetDbInfo");
}

void MainWindowTest::SetSides(const ShopDatabase& destination, const ShopDatabase& source) {
    SetDestination(ConnectionOf(destination));
    SetSource(ConnectionOf(source));
    // The stream is evaluated only when the expectation fails, and then the list holds at least
    // one error.
    EXPECT_TRUE(dialogs_.Errors().empty()) << dialogs_.Errors().front().toStdString();
}

void MainWindowTest::Pick(const char* box, const QString& text) {
    auto& combo = Get<QComboBox>(box);
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << box << " has no entry " << text.toStdString();
    combo.setCurrentIndex(index);
    // activated is emitted by hand because setCurrentIndex alone never emits it, and the window
    // reacts to it.
    emit combo.activated(index);
}

// clear() empties without key events, so only the new text reaches the handlers, one character at
// a time.
void MainWindowTest::TypeInto(const char* box, const QString& text) {
    QLineEdit* edit = Get<QComboBox>(box).lineEdit();
    edit->clear();
    QTest::keyClicks(edit, text);
}

void MainWindowTest::Tick(const char* list, const QStringList& names) {
    auto& widget = Get<QListWidget>(list);
    for (const QString& name : names) {
        // Requires exactly one exact match; the ASSERT returns from this method only, leaving
        // later names unticked.
        const QList<QListWidgetItem*> items = widget.findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << list << " has no entry " << name.toStdString();
        items.first()->setCheckState(Qt::Checked);
    }
}

QStringList MainWindowTest::Entries(const char* box) {
    auto& combo = Get<QComboBox>(box);
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
    return entries;
}

QStringList MainWindowTest::ListLines(const char* list) {
    auto& widget = Get<QListWidget>(list);
    QStringList lines;
    for (int i = 0; i < widget.count(); ++i) lines << widget.item(i)->text();
    return lines;
}

QStringList MainWindowTest::TickedEntries(const char* list) {
    auto& widget = Get<QListWidget>(list);
    QStringList lines;
    for (int i = 0; i < widget.count(); ++i)
        if (widget.item(i)->checkState() == Qt::Checked) lines << widget.item(i)->text();
    return lines;
}

void MainWindowTest::Import(int pageIndex) {
    Get<QTabWidget>("Page").setCurrentIndex(pageIndex);
    Click("btnAccept");
}

ShownReport MainWindowTest::ImportAndReadReport() {
    // Held by shared pointer because the action is copied into the timer's slot; the dialog's
    // exec() inside Import returns only after the action accepted it, so the report is filled
    // before it is copied out, and shown stays false when no dialog opens.
    auto report = std::make_shared<ShownReport>();
    OnNextModal([report](QDialog& dialog) {
        // The text is read from the program's form object rather than through the dialog argument.
        TEditTextForm& form = EditTextForm();
        report->shown = true;
        report->header = form.lblHeader()->text();
        report->lines = form.txtMemo()->toPlainText().split('\n');
        dialog.accept();
    });
    Import(0);
    return *report;
}

}  // namespace apptest
