/*
 * Implements the dialog interface with QMessageBox and QFileDialog, and lets a test put its own
 * implementation in its place. Dialogs() returns the installed object when one is set, otherwise
 * one real instance made on first use. SetDialogs only swaps a pointer, so the caller keeps
 * ownership. Every box is parented through DialogParent, and file filters pass through
 * QtFileFilter to become Qt's form.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace {

// Message boxes belong to whatever window the user is working in, a modal dialog included.
QWidget* DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

class TQtDialogs final : public TDialogs {
public:
    void ShowMessage(const QString& text, const QString& detail) override {
        // The box has no icon and takes the application name as its title; exec blocks until the
        // user closes it.
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, DialogParent());
        if (!detail.isEmpty()) box.setDetailedText(detail);
        box.exec();
    }

    void ShowError(const QString& text) override {
        QMessageBox::critical(DialogParent(), QApplication::applicationName(), text);
    }

    bool Confirm(const QString& caption, const QString& text) override {
        return QMessageBox::question(DialogParent(), caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }

    QString OpenFileName(const QString& filter) override {
        return QFileDialog::getOpenFileName(DialogParent(), QString(), QString(), QtFileFilter(filter));
    }

    QString SaveFileName(const QString& filter, const QString& defaultExtension, bool askBeforeOverwrite) override {
        QFileDialog dialog(DialogParent(), QString(), QString(), QtFileFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QString suffix = defaultExtension;
        // ".csv" and "csv" both end up as "csv".
        if (suffix.startsWith('.')) suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
        if (!askBeforeOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A cancel, or an accept with no file selected, returns an empty string, which callers
        // read as cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().first();
    }
};

TDialogs* installed = nullptr;

}  // namespace

TDialogs& Dialogs() {
    static TQtDialogs real;
    // installed is read on every call, so SetDialogs(nullptr) takes effect at the next call.
    return installed != nullptr ? *installed : real;
}

void SetDialogs(TDialogs* dialogs) { installed = dialogs; }

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Parts are read as caption/pattern pairs, and a caption with no pattern after it is dropped.
    // For example, "Maps|*.mapp;*.map" gives "Maps (*.mapp *.map)", because Qt separates patterns
    // with spaces.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << parts[i] + " (" + patterns + ")";
    }
    return entries.join(";;");
}
