/*
 * Supplies the shared scaffolding of the desktop program's tests: one QApplication started through
 * the program's own start-up, a TDialogs replacement that records each message box and file dialog
 * and answers it from queues the test fills, helpers that find the next modal dialog by polling
 * and fill the connection dialog key by key, an event-loop wait with a time-out, and a per-test
 * temporary folder that TMPDIR, TEMP and TMP point at. ScriptedDialogs installs itself on
 * construction and clears the installation on destruction. OnNextModal must be armed before the
 * code that opens the dialog, since its timer fires only while an event loop runs.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "Startup.h"

namespace apptest {

void EnsureApplication() {
    // A second call, or a test that made its own application first, leaves the existing instance
    // alone.
    if (QApplication::instance() != nullptr) return;
    // The platform is set only when the environment names none, so a run can still pick its own;
    // offscreen lets widgets be made without a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because QApplication keeps referring to argc and argv for its whole life; locals
    // would dangle once this function returns.
    static int argc = 1;
    static char name[] = "tabulon_app_test";
    static char* argv[] = {name, nullptr};
    StartApplication(argc, argv).release();  // lives until the test program ends
}

// Installing here and clearing in the destructor ties the program's dialogs to this object's
// scope, so a fixture member covers the whole test.
ScriptedDialogs::ScriptedDialogs() { SetDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { SetDialogs(nullptr); }

// Filters the shared history by kind; confirmations and file dialogs are left out.
std::vector<QString> ScriptedDialogs::Messages() const {
    std::vector<QString> texts;
    for (const ShownDialog& d : shown)
        if (d.kind == ShownDialog::Message) texts.push_back(d.text);
    return texts;
}

std::vector<QString> ScriptedDialogs::Errors() const {
    std::vector<QString> texts;
    for (const ShownDialog& d : shown)
        if (d.kind == ShownDialog::Error) texts.push_back(d.text);
    return texts;
}

// Every override records here first, so shown keeps the order in which the program asked, and
// onShown sees the entry already appended as shown.back().
void ScriptedDialogs::Record(ShownDialog dialog) {
    shown.push_back(dialog);
    if (onShown) onShown(shown.back());
}

void ScriptedDialogs::ShowMessage(const QString& text, const QString& detail) {
    Record({ShownDialog::Message, {}, text, detail});
}

void ScriptedDialogs::ShowError(const QString& text) { Record({ShownDialog::Error, {}, text, {}}); }

bool ScriptedDialogs::Confirm(const QString& caption, const QString& text) {
    Record({ShownDialog::Confirm, caption, text, {}});
    // An unscripted question is recorded, fails the test without ending it, and answers false so
    // the program takes its No path and carries on.
    if (confirmAnswers.empty()) {
        ADD_FAILURE() << "unexpected question \"" << caption.toStdString() << "\": " << text.toStdString();
        return false;
    }
    // Answers are consumed front to back: with {true, false} queued, the first question gets true,
    // the second false, and a third fails the test.
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::OpenFileName(const QString& filter) {
    Record({ShownDialog::OpenFile, {}, filter, {}});
    // Same rule as Confirm: the failure is recorded and the empty name returned lets the program
    // go on as if cancelled.
    if (openFileNames.empty()) {
        ADD_FAILURE() << "unexpected open-file dialog";
        return {};
    }
    QString name = openFileNames.front();
    openFileNames.pop_front();
    return name;
}

// The overwrite flag is ignored, so the scripted name is returned whether or not that file exists.
QString ScriptedDialogs::SaveFileName(const QString& filter, const QString& defaultExtension, bool) {
    Record({ShownDialog::SaveFile, {}, filter, defaultExtension});
    if (saveFileNames.empty()) {
        ADD_FAILURE() << "unexpected save-file dialog";
        return {};
    }
    QString name = saveFileNames.front();
    saveFileNames.pop_front();
    return name;
}

void OnNextModal(std::function<void(QDialog&)> action, int timeoutMs) {
    // The modal widget already up at call time is remembered so the poll does not take it for the
    // new dialog; the QPointer turns null if it closes meanwhile.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    // The application owns the timer until it has done its one job: a timer captured
    // by its own slot would keep itself, and everything the action holds, alive for ever.
    auto* poll = new QTimer(QApplication::instance());
    // Started here rather than in the slot, so the time-out counts from this call; the copy
    // captured below keeps the same start time.
    QElapsedTimer waited;
    waited.start();
    poll->setInterval(10);
    // The timer is also the context object, so the connection goes when the timer is deleted.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, before, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        // Keeps polling while nothing is modal, the modal widget is no QDialog, it is the one that
        // was up before, or it has not been shown yet.
        if (dialog == nullptr || modal == before.data() || !dialog->isVisible()) {
            if (waited.elapsed() > timeoutMs) {
                poll->stop();
                // deleteLater rather than delete, because this code is running inside the timer's
                // own timeout signal.
                poll->deleteLater();
                ADD_FAILURE() << "no modal dialog opened within " << timeoutMs << " ms";
            }
            return;
        }
        // Stopped before the action runs, because the action may enter nested event loops in which
        // this timer would otherwise fire again.
        poll->stop();
        poll->deleteLater();
        // Guarded, because the action may close the dialog and it may be destroyed before the
        // watchdog below fires.
        QPointer<QDialog> opened = dialog;
        action(*dialog);
        // Rejecting a dialog still open after the time-out ends its exec(), so the code that
        // opened it returns instead of hanging.
        QTimer::singleShot(timeoutMs, [opened, timeoutMs] {
            if (opened && opened->isVisible()) {
                ADD_FAILURE() << "modal dialog " << opened->objectName().toStdString() << " still open after "
                              << timeoutMs << " ms";
                opened->reject();
            }
        });
    });
    poll->start();
}

namespace {

// Looks the control up by object name among all descendants and throws rather than returning null,
// so the failure names the missing control.
template <typename Control>
Control& Find(QDialog& dialog, const char* name) {
    auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) throw std::runtime_error(std::string("the dialog has no control ") + name);
    return *control;
}

// Focus arrives as from the Tab key, so a box that acts on being entered does so.
void Enter(QWidget& field) {
    field.setFocus(Qt::TabFocusReason);
    // Lets the focus-in handlers run before any key is sent.
    QApplication::processEvents();
}

// Hidden fields are skipped, so one routine serves every layout; selectAll then Delete empties the
// field by key before the text is typed character by character, and an empty text leaves it empty.
void Retype(QWidget& field, QLineEdit& edit, const std::string& text) {
    if (!field.isVisible()) return;
    Enter(field);
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QString::fromStdString(text));
}

void Retype(QLineEdit& edit, const std::string& text) { Retype(edit, edit, text); }

// Focus goes to the combo box itself while the keys go to its line edit.
void Retype(QComboBox& box, const std::string& text) { Retype(box, *box.lineEdit(), text); }

// A spin box is also skipped when disabled; the value is typed as its decimal digits, e.g. 5432 as
// the keys 5, 4, 3, 2.
void Retype(QSpinBox& box, int value) {
    if (!box.isVisible() || !box.isEnabled()) return;
    Enter(box);
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, QString::number(value));
}

}  // namespace

void FillConnectDialog(QDialog& dialog, const DialogConnection& connection) {
    // Gives the dialog the active window first, so the focus changes below take effect.
    dialog.activateWindow();
    QApplication::processEvents();
    auto& kind = Find<QComboBox>(dialog, "cmbDatabaseType");
    // The enum value is used directly as the index, so the box's entries must follow the enum's
    // order; activated is emitted by hand because setCurrentIndex alone never emits it, and the
    // dialog reacts to it.
    kind.setCurrentIndex(connection.kind);
    emit kind.activated(connection.kind);
    // With no engine given, the engine the kind chose is left as it is.
    if (connection.engine) {
        auto& engine = Find<QComboBox>(dialog, "cmbDbEngine");
        engine.setCurrentIndex(*connection.engine);
        emit engine.activated(*connection.engine);
    }
    Retype(Find<QLineEdit>(dialog, "txtUserName"), connection.user);
    Retype(Find<QLineEdit>(dialog, "txtPassword"), connection.password);
    Retype(Find<QComboBox>(dialog, "cmbServerName"), connection.server);
    Retype(Find<QSpinBox>(dialog, "txtPort"), connection.port);
    Retype(Find<QComboBox>(dialog, "cmbDatabase"), connection.database);
    auto& address = Find<QLineEdit>(dialog, "txtWebServiceURL");
    // Retype checks only visibility for a line edit, so the enabled state of this field is checked
    // here.
    if (address.isEnabled()) Retype(address, connection.webServiceUrl);
}

void ConnectDialog(QDialog& dialog, const DialogConnection& connection) {
    FillConnectDialog(dialog, connection);
    // A real click on the accept button, so the dialog's own accept path runs.
    QTest::mouseClick(&Find<QPushButton>(dialog, "btnAccept"), Qt::LeftButton);
}

// done is tested before any events are processed, so a condition already true returns at once; the
// time-out is checked between turns of up to 10 ms each.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

namespace {
// The environment variables redirected to the folder while a ScratchTempDir lives.
constexpr const char* kTempVariables[] = {"TMPDIR", "TEMP", "TMP"};
}

ScratchTempDir::ScratchTempDir() {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Parameterised tests carry slashes, e.g.
    // Servers/CloneRun.CreatesEveryTableWithItsForeignKeys/0, which would make nested folders;
    // they become underscores.
    for (char& c : name)
        if (c == '/') c = '_';
    // Read before the variables are redirected, and keyed by process id so two test programs
    // running at once use different folders.
    fs::path base = fs::temp_directory_path() / ("tabulon-app-test-" + std::to_string(getpid()));
    fs::path dir = base / name;
    // Leftovers from an earlier test of the same name in this process go first, so each test
    // starts with an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path_ = dir.string();
    for (const char* variable : kTempVariables) {
        const char* value = std::getenv(variable);
        // A variable that was unset is stored as a one-byte marker, which the destructor turns
        // back into unsetenv.
        saved_.emplace_back(variable, value != nullptr ? std::string(value) : std::string("\x01"));
        setenv(variable, path_.c_str(), 1);
    }
}

ScratchTempDir::~ScratchTempDir() {
    // Variables are restored before the folder is removed.
    for (const auto& [variable, value] : saved_) {
        if (value == "\x01")
            unsetenv(variable.c_str());
        else
            setenv(variable.c_str(), value.c_str(), 1);
    }
    // The error_code overloads swallow removal failures, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::remove(std::filesystem::path(path_).parent_path(), ignored);  // only once empty
}

// An absolute name replaces the folder entirely, as std::filesystem's operator/ does.
std::string ScratchTempDir::File(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
}

}  // namespace apptest
