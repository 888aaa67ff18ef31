/*
 * Drives the main form by its controls' object names. The constructor shows the form and sets the
 * destination, then the source. For each side it arms a poll for the connection dialog before
 * clicking the button that opens it, since that click only returns once the modal dialog closes.
 * CopyOnce ticks or clears the per-row box, clicks import, and stops its stopwatch on the report
 * form's first Show event. NoPersonDialogs gathers every message in shown, which the errors raised
 * here quote.
 */
#include "WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <optional>
#include <stdexcept>

#include "EditTextFormU.h"
#include "ImportServerDataFormU.h"
#include "Startup.h"

namespace {

// Searches all descendants by object name and raises, naming the control, when none has it.
template <typename Widget>
Widget& Child(QWidget& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

// Fills the connection dialog as a person would and confirms it.
void Connect(QDialog& dialog, const BenchTarget& target) {
    auto& kind = Child<QComboBox>(dialog, "cmbDatabaseType");
    kind.setCurrentIndex(target.kind);
    // setCurrentIndex emits no activated signal, so it is sent by hand for the dialog to react as
    // it would to a person's choice; the kind's value serves as the row index.
    emit kind.activated(target.kind);
    // Both runs compared go through the same access engine.
    auto& engine = Child<QComboBox>(dialog, "cmbDbEngine");
    engine.setCurrentIndex(deSqlDB);
    emit engine.activated(deSqlDB);
    if (target.kind != dtSQLite) {
        Child<QComboBox>(dialog, "cmbServerName").setEditText(QString::fromStdString(target.host));
        Child<QSpinBox>(dialog, "txtPort").setValue(target.port);
        Child<QLineEdit>(dialog, "txtUserName").setText(QString::fromStdString(target.user));
        Child<QLineEdit>(dialog, "txtPassword").setText(QString::fromStdString(target.password));
    }
    Child<QComboBox>(dialog, "cmbDatabase").setEditText(QString::fromStdString(target.database));
    Child<QPushButton>(dialog, "btnAccept").click();
}

// Acts on the next dialog to open modally, once it shows.
void OnNextDialog(const std::function<void(QDialog&)>& action) {
    // The timer has no parent and fires inside the modal dialog's own event loop; it deletes
    // itself once it has acted.
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        // Stopped before the action so that a later tick cannot act on the same dialog again.
        poll->stop();
        poll->deleteLater();
        action(*dialog);
    });
    poll->start();
}

}  // namespace

void WindowDriver::NoPersonDialogs::ShowMessage(const QString& text, const QString& detail) {
    shown += text + (detail.isEmpty() ? "" : "\n" + detail) + "\n";
}

void WindowDriver::NoPersonDialogs::ShowError(const QString& text) { shown += text + "\n"; }

bool WindowDriver::NoPersonDialogs::Confirm(const QString& caption, const QString& text) {
    shown += caption + ": " + text + "\n";
    // Every question is answered no.
    return false;
}

WindowDriver::WindowDriver(const BenchTarget& destination, const BenchTarget& source)
    : forms_(std::make_unique<TApplicationForms>()) {
    Window().show();
    SetSide("btnDestCon", destination);
    SetSide("btnSetDbInfo", source);
    if (Child<QComboBox>(Window(), "cmbSourceTable").currentIndex() < 0)
        throw std::runtime_error("the source table did not follow the destination's");
}

WindowDriver::~WindowDriver() = default;

TImportServerDataForm& WindowDriver::Window() { return forms_->MainForm(); }

void WindowDriver::SetSide(const char* button, const BenchTarget& target) {
    OnNextDialog([&target](QDialog& dialog) { Connect(dialog, target); });
    Child<QPushButton>(Window(), button).click();
    // A button still enabled after the click is taken to mean the side was not set.
    if (Child<QPushButton>(Window(), button).isEnabled())
        throw std::runtime_error(std::string("could not set the side of ") + button + ": " +
                                 dialogs_.shown.toStdString());
}

LoopTiming WindowDriver::CopyOnce(bool applyEachRow, QString& reportHeader) {
    Child<QTabWidget>(Window(), "Page").setCurrentIndex(0);
    Child<QCheckBox>(Window(), "chkApplyUpdatesForeachRow").setChecked(applyEachRow);
    TEditTextForm& report = EditTextForm();

    // The clock stops as the report opens: closing it is the person's time, not the run's.
    LoopTiming timing;
    // Emplaced just before the click, after the filter is installed, so the setup falls outside
    // the measured time.
    std::optional<Stopwatch> started;
    bool opened = false;
    struct ShowFilter : QObject {
        std::function<void()> onShow;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) onShow();
            return false;
        }
    } filter;
    filter.onShow = [&] {
        // Only the first Show is timed.
        if (!opened) timing = started->Elapsed();
        opened = true;
        // Queued, so the report is accepted only after its Show event has been handled.
        QTimer::singleShot(0, &report, &QDialog::accept);
    };
    report.installEventFilter(&filter);
    started.emplace();
    Child<QPushButton>(Window(), "btnAccept").click();
    // Removed before the filter, which lives on the stack, is destroyed.
    report.removeEventFilter(&filter);
    if (!opened) throw std::runtime_error("the run ended without its report: " + dialogs_.shown.toStdString());
    reportHeader = report.lblHeader()->text();
    return timing;
}
