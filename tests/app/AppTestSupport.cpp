#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace apptest {

void EnsureApplication() {
    if (QApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tabulon_app_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the test program ends
}

ScriptedDialogs::ScriptedDialogs() { SetDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { SetDialogs(nullptr); }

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
    if (confirmAnswers.empty()) {
        ADD_FAILURE() << "unexpected question \"" << caption.toStdString() << "\": " << text.toStdString();
        return false;
    }
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::OpenFileName(const QString& filter) {
    Record({ShownDialog::OpenFile, {}, filter, {}});
    if (openFileNames.empty()) {
        ADD_FAILURE() << "unexpected open-file dialog";
        return {};
    }
    QString name = openFileNames.front();
    openFileNames.pop_front();
    return name;
}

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
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto poll = std::make_shared<QTimer>();
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    poll->setInterval(10);
    QObject::connect(poll.get(), &QTimer::timeout, [poll, waited, before, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr || modal == before.data() || !dialog->isVisible()) {
            if (waited->elapsed() > timeoutMs) {
                poll->stop();
                ADD_FAILURE() << "no modal dialog opened within " << timeoutMs << " ms";
            }
            return;
        }
        poll->stop();
        QPointer<QDialog> opened = dialog;
        action(*dialog);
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
constexpr const char* kTempVariables[] = {"TMPDIR", "TEMP", "TMP"};
}

ScratchTempDir::ScratchTempDir() {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (char& c : name)
        if (c == '/') c = '_';
    fs::path base = fs::temp_directory_path() / ("tabulon-app-test-" + std::to_string(getpid()));
    fs::path dir = base / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    path_ = dir.string();
    for (const char* variable : kTempVariables) {
        const char* value = std::getenv(variable);
        saved_.emplace_back(variable, value != nullptr ? std::string(value) : std::string("\x01"));
        setenv(variable, path_.c_str(), 1);
    }
}

ScratchTempDir::~ScratchTempDir() {
    for (const auto& [variable, value] : saved_) {
        if (value == "\x01")
            unsetenv(variable.c_str());
        else
            setenv(variable.c_str(), value.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::remove(std::filesystem::path(path_).parent_path(), ignored);  // only once empty
}

std::string ScratchTempDir::File(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
}

}  // namespace apptest
