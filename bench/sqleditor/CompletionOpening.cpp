/*
 * Measures how long the SQL editor's completion popup takes to open. A page control is filled with
 * 10,000 table names, 180 function words and a 10,000-line text. Each opening is timed from
 * OpenCompletion until the popup has been repainted, and the median is returned. This is done
 * twice: once with nothing typed after SELECT, and once with a table-name prefix typed.
 */
#include "CompletionOpening.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "CompletionPopup.h"
#include "KorvexCtrls.h"
#include "QdDbConnectionInfo.h"
#include "RoundStatistics.h"
#include "SqlEditor.h"

namespace {

constexpr int kTables = 10000;
constexpr int kLines = 10000;
constexpr int kFunctionWords = 180;

// The number is zero-padded to five digits, so Numbered("table_", 12) gives "table_00012".
std::string Numbered(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, n);
    return text;
}

// Lines as people write them: a table with an alias, a column of it, a variable.
std::string LongText() {
    std::string text;
    for (int line = 0; line < kLines; ++line) {
        // With kLines equal to kTables, every line names a different table, while the variables
        // cycle through 500 names.
        const std::string table = Numbered("table_", line % kTables);
        text += "SELECT t" + std::to_string(line) + ".amount, @value" + std::to_string(line % 500) + " FROM " + table +
                " t" + std::to_string(line) + " WHERE t" + std::to_string(line) + ".id > 10\n";
    }
    return text;
}

double MedianOpening(TKorvexPageControl& pageControl, TSqlEditor& editor, const std::string& lastLine, int openings,
                     int& items) {
    // The last line follows the long text, and the caret is moved to the end of the document, so
    // completion works at the end of that line.
    editor.SetText(LongText() + lastLine);
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    std::vector<double> times;
    for (int i = 0; i < openings; ++i) {
        QElapsedTimer elapsed;
        elapsed.start();
        pageControl.OpenCompletion();
        // The explicit repaint makes each timing include the first paint of the popup.
        pageControl.Completion().repaint();
        times.push_back(static_cast<double>(elapsed.nsecsElapsed()) / 1e6);
        // The count is overwritten on every opening, so the last opening's item count is the one
        // reported.
        items = static_cast<int>(pageControl.Completion().ItemList().size());
        pageControl.Completion().Close();
        // Pending events are handled after closing, so the next opening starts with nothing left
        // queued.
        QCoreApplication::processEvents();
    }
    return Median(times);
}

}  // namespace

CompletionTimes MeasureCompletionOpenings(int openings) {
    TQdDbConnectionInfo info;  // completing names without a period reads nothing from a server
    info.SetDbType(dtMySql);
    QWidget host;
    auto* pageControl = new TKorvexPageControl(&host, info);
    (new QVBoxLayout(&host))->addWidget(pageControl);
    TSqlEditor& editor = *pageControl->AddTab()->Editor();
    host.resize(1000, 700);
    host.show();
    // The names go straight into the page control's lists, so no server is consulted for them.
    for (int i = 0; i < kTables; ++i) pageControl->TableNames().Add(Numbered("table_", i));
    for (int i = 0; i < kFunctionWords; ++i) pageControl->FuncWords().Add(Numbered("FUNC_", i));

    CompletionTimes times;
    times.nothingTypedMs = MedianOpening(*pageControl, editor, "SELECT ", openings, times.nothingTypedItems);
    // Names run from table_00000 to table_09999, so the prefix table_012 matches the 100 names
    // from table_01200 to table_01299.
    times.beginningTypedMs =
        MedianOpening(*pageControl, editor, "SELECT table_012", openings, times.beginningTypedItems);
    return times;
}
