#pragma once
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "QdDatabaseTypes.h"

class QDialog;
class QWidget;

// What the desktop program's tests share: one QApplication for the test program, message
// boxes and file dialogs answered on cue, and a way to act on a modal dialog.
namespace apptest {

// The test program's QApplication, made on first use by the program's own start-up
// (offscreen unless QT_QPA_PLATFORM says otherwise). Call it before making any widget.
void EnsureApplication();

// One message box or file dialog as the program asked for it.
struct ShownDialog {
    enum Kind { Message, Error, Confirm, OpenFile, SaveFile };
    Kind kind;
    QString caption;  // Confirm only
    QString text;     // the message, or the filter of a file dialog
    QString detail;   // Message: the scrollable detail; SaveFile: the default extension
};

// Answers every message box and file dialog from the scripts below and records what was
// shown, in order. Installed as the program's dialogs for its lifetime. A question or file
// dialog with no scripted answer fails the test and is answered No / cancelled.
class ScriptedDialogs : public TDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    std::deque<bool> confirmAnswers;
    std::deque<QString> openFileNames;  // an empty name answers as cancelled
    std::deque<QString> saveFileNames;
    std::vector<ShownDialog> shown;
    // Called after each dialog is recorded, e.g. to act while a message box would be open.
    std::function<void(const ShownDialog&)> onShown;

    // The texts shown by ShowMessage and ShowError, in order.
    std::vector<QString> Messages() const;
    std::vector<QString> Errors() const;

    void ShowMessage(const QString& text, const QString& detail) override;
    void ShowError(const QString& text) override;
    bool Confirm(const QString& caption, const QString& text) override;
    QString OpenFileName(const QString& filter) override;
    QString SaveFileName(const QString& filter, const QString& defaultExtension, bool askBeforeOverwrite) override;

private:
    void Record(ShownDialog dialog);
};

// Runs `action` on the next modal dialog to open (found with activeModalWidget) once it
// shows. Call it before the code that opens the dialog. When no dialog opens within
// `timeoutMs`, or the one that opened is still open `timeoutMs` after `action` ran, the
// test fails and that dialog is rejected, so a broken test never hangs.
void OnNextModal(std::function<void(QDialog&)> action, int timeoutMs = 20000);

// One side of a transfer as a person enters it in the connection dialog.
struct DialogConnection {
    TQdDatabaseType kind = dtPostgreSql;
    std::optional<TQdDatabaseEngineType> engine;  // none: the kind's default engine
    std::string server;
    int port = 0;
    std::string database;  // the file path for SQLite and Firebird
    std::string user;
    std::string password;
    std::string webServiceUrl;
};

// Fills the connection dialog (a TConnectionForm, found by its controls' names) as a
// person would: picks the kind (so its defaults and layout apply), the engine, then types
// every field the kind shows, in the dialog's order, each entered as by the Tab key.
void FillConnectDialog(QDialog& dialog, const DialogConnection& connection);
// FillConnectDialog, then a click on "&OK".
void ConnectDialog(QDialog& dialog, const DialogConnection& connection);

// Runs the event loop until `done` holds or `timeoutMs` passes; false on time-out.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// A folder of the test's own, removed with the object; TMPDIR (and TEMP/TMP) point at it
// meanwhile, so the program's files in the user's temporary folder are the test's own.
class ScratchTempDir {
public:
    ScratchTempDir();
    ~ScratchTempDir();
    ScratchTempDir(const ScratchTempDir&) = delete;
    ScratchTempDir& operator=(const ScratchTempDir&) = delete;

    const std::string& Path() const { return path_; }
    // `name` inside the folder.
    std::string File(const std::string& name) const;

private:
    std::string path_;
    std::vector<std::pair<std::string, std::string>> saved_;  // variables as they were
};

}  // namespace apptest
