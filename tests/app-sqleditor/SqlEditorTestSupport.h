#pragma once
#include <QColor>
#include <QString>
#include <memory>
#include <string>

#include "KorvexCtrls.h"

class QPlainTextEdit;
class QTableView;
class QWidget;

// What the SQL editor's tests share: a page control shown offscreen the way a dialog
// shows it, and ways to run a tab's statement to its end and read what the tab shows.
namespace sqledtest {

// A host window holding a page control on `info` with one tab, laid out at 900 x 600.
struct ShownEditor {
    std::unique_ptr<QWidget> host;
    TKorvexPageControl* pageControl = nullptr;  // owned by the host
    TKorvexTabSheet* tab = nullptr;
};
ShownEditor ShowEditor(TQdDbConnectionInfo& info);

// Waits until the tab has no worker (its completion handled) and the worker objects are
// freed; false on time-out.
bool WaitIdle(TKorvexTabSheet& tab, int timeoutMs = 60000);
// Puts `sql` in the editor and runs it; the worker it started, if any. The run lasts at
// least until events are processed: the completion is delivered on the GUI thread.
TSqlExecThread* Start(TKorvexTabSheet& tab, const std::string& sql);
// Puts `sql` in the editor, runs it and waits as WaitIdle does.
bool RunAndWait(TKorvexTabSheet& tab, const std::string& sql, int timeoutMs = 60000);
// Deletes the worker objects whose completion has been handled (their deleteLater).
void FlushDeferredDeletes();

QPlainTextEdit& Memo(const TKorvexTabSheet& tab);
QTableView& Grid(const TKorvexTabSheet& tab);
QWidget& BottomPanel(const TKorvexTabSheet& tab);
QString MemoText(const TKorvexTabSheet& tab);
QColor MemoColour(const TKorvexTabSheet& tab);
// The memo is shown and the grid is not.
bool ShowsMessage(const TKorvexTabSheet& tab);

}  // namespace sqledtest
