/*
 * Shows a page control with one tab in an offscreen host, runs statements through a tab and waits
 * for its worker. The tab's memo, grid and bottom panel are found by object name plus the tab's
 * number.
 */
#include "SqlEditorTestSupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QTableView>

#include "AppTestSupport.h"
#include "SqlEditor.h"
#include "SqlExecThread.h"

namespace sqledtest {

ShownEditor ShowEditor(TQdDbConnectionInfo& info) {
    apptest::EnsureApplication();
    ShownEditor shown;
    shown.host = std::make_unique<QWidget>();
    shown.pageControl = new TKorvexPageControl(shown.host.get(), info);
    auto* layout = new QVBoxLayout(shown.host.get());
    layout->addWidget(shown.pageControl);
    shown.tab = shown.pageControl->AddTab();
    shown.host->resize(900, 600);
    shown.host->show();
    // Lets the shown widgets lay out and take their sizes before tests read them.
    QApplication::processEvents();
    return shown;
}

// Deletes right away the objects on which deleteLater was called, such as finished workers.
void FlushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

bool WaitIdle(TKorvexTabSheet& tab, int timeoutMs) {
    const bool idle = apptest::WaitUntil([&] { return !tab.HasWorker(); }, timeoutMs);
    // Flushed after the wait even on time-out, so QPointers to handled workers turn null.
    FlushDeferredDeletes();
    return idle;
}

TSqlExecThread* Start(TKorvexTabSheet& tab, const std::string& sql) {
    tab.Editor()->SetText(sql);
    tab.RunQuery();
    return tab.ExecThread();
}

bool RunAndWait(TKorvexTabSheet& tab, const std::string& sql, int timeoutMs) {
    Start(tab, sql);
    return WaitIdle(tab, timeoutMs);
}

QPlainTextEdit& Memo(const TKorvexTabSheet& tab) {
    // The name is the part's prefix followed by the tab's number, e.g. FErrorMemo0 for tab 0.
    return *tab.findChild<QPlainTextEdit*>("FErrorMemo" + QString::fromStdString(tab.TabNumber()));
}

QTableView& Grid(const TKorvexTabSheet& tab) {
    return *tab.findChild<QTableView*>("grd" + QString::fromStdString(tab.TabNumber()));
}

QWidget& BottomPanel(const TKorvexTabSheet& tab) {
    return *tab.findChild<QWidget*>("FBottomPanel" + QString::fromStdString(tab.TabNumber()));
}

QString MemoText(const TKorvexTabSheet& tab) { return Memo(tab).toPlainText(); }

QColor MemoColour(const TKorvexTabSheet& tab) { return Memo(tab).palette().color(QPalette::Text); }

bool ShowsMessage(const TKorvexTabSheet& tab) { return !Memo(tab).isHidden() && Grid(tab).isHidden(); }

}  // namespace sqledtest
