#pragma once
#include <QString>
#include <memory>
#include <string>

#include "BenchTargets.h"
#include "Dialogs.h"
#include "Stopwatch.h"

class TApplicationForms;
class TImportServerDataForm;

// The main window as a person uses it for one single-table copy: both sides set through
// the connection dialog, the table picked and mapped, "&Import" pressed.
class WindowDriver {
public:
    // No person is there to answer a message box: a message the window shows ends the run.
    class NoPersonDialogs : public TDialogs {
    public:
        NoPersonDialogs() { SetDialogs(this); }
        ~NoPersonDialogs() override { SetDialogs(nullptr); }
        void ShowMessage(const QString& text, const QString& detail) override;
        void ShowError(const QString& text) override;
        bool Confirm(const QString& caption, const QString& text) override;
        QString OpenFileName(const QString&) override { return {}; }
        QString SaveFileName(const QString&, const QString&, bool) override { return {}; }
        QString shown;
    };

    WindowDriver(const BenchTarget& destination, const BenchTarget& source);
    ~WindowDriver();

    // Wall-clock and CPU seconds from the click on "&Import" to the report form's
    // opening; the report is closed at once. `reportHeader` receives its headline.
    LoopTiming CopyOnce(bool applyEachRow, QString& reportHeader);

private:
    TImportServerDataForm& Window();
    void SetSide(const char* button, const BenchTarget& target);

    NoPersonDialogs dialogs_;
    std::unique_ptr<TApplicationForms> forms_;
};
