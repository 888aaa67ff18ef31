#pragma once
#include <QString>

class QWidget;

// Every message box and file dialog of the program goes through this interface, so that
// tests can answer them on cue instead of a person. Filters are written as the forms
// describe them: "Caption|pattern|Caption|pattern", e.g. "Mapping File|*.mapp|All Files|*.*".
class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A plain message; `detail` (when not empty) is shown where long text can be scrolled.
    virtual void ShowMessage(const QString& text, const QString& detail = {}) = 0;
    virtual void ShowError(const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const QString& caption, const QString& text) = 0;
    // The chosen file's full path, or empty when the user cancelled.
    virtual QString OpenFileName(const QString& filter) = 0;
    // `defaultExtension` (with or without its leading ".") is added to a name typed without
    // one. Empty when the user cancelled.
    virtual QString SaveFileName(const QString& filter, const QString& defaultExtension, bool askBeforeOverwrite) = 0;
};

// The dialogs in use: QMessageBox and QFileDialog unless a test installed its own.
TDialogs& Dialogs();
// Installs `dialogs` (not owned) in place of the real ones; null restores the real ones.
void SetDialogs(TDialogs* dialogs);

// The platform filter text in Qt's form: "Mapping File (*.mapp);;All Files (*.*)".
QString QtFileFilter(const QString& filter);
