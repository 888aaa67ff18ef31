/*
 * Performs one grid measurement per process and writes it to a result file. In "query" mode a bare
 * TQdQuery opens GridSelect the way the editor's worker does. In "tab" mode a QApplication hosts a
 * query tab, and the same SELECT runs from RunQuery until the grid is repainted. Both modes warm
 * up with SELECT 1 first, then free memory, take a resident baseline and start the stopwatch. Any
 * exception is turned into a "failure" entry, so the file is written in every case.
 */
#include "GridChild.h"

#include <QApplication>
#include <QBoxLayout>
#include <QTableView>
#include <iostream>
#include <memory>

#include "GridRows.h"
#include "KorvexCtrls.h"
#include "ProcessUsage.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "SettingsFile.h"
#include "SqlEditor.h"
#include "SqlExecThread.h"
#include "Stopwatch.h"

namespace {

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;  // of the whole process: both threads of the tab
    int64_t residentBefore = 0;
    int64_t residentAfter = 0;
    int rows = 0;
};

// What the worker does with a statement that returns rows.
void OpenAsTheWorkerDoes(TQdQuery& query, const std::string& sql) {
    // Closing and clearing the SQL first lets the same query object be reopened with a new
    // statement.
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(sql);
    // Packet records are set to -1 before Reopen; the caller checks the resulting RecordCount
    // against the requested row count.
    query.SetPacketRecords(-1);
    query.Reopen();
}

Measured QueryAlone(const BenchTarget& target) {
    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, deSqlDB);
    TQdQuery query(info);
    // The warm-up connects and runs a trivial statement, so connecting is not part of the timed
    // open.
    OpenAsTheWorkerDoes(query, "SELECT 1");
    query.Close();
    ReturnFreedMemory();
    Measured measured;
    measured.residentBefore = ResidentBytes();
    const Stopwatch stopwatch;
    OpenAsTheWorkerDoes(query, GridSelect());
    const LoopTiming timing = stopwatch.Elapsed();
    measured.seconds = timing.seconds;
    measured.cpuSeconds = timing.cpuSeconds;
    measured.residentAfter = ResidentBytes();
    // RecordCount is read after the stopwatch has stopped, so counting is not timed.
    measured.rows = query.RecordCount();
    return measured;
}

void WaitForIdle(TKorvexTabSheet& tab) {
    // Sleeping in the event loop as the program does: the completion is the event that wakes it.
    while (tab.HasWorker()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // processEvents does not deliver DeferredDelete events, so objects released with deleteLater
    // are destroyed here, before memory is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Measured ThroughTheTab(const BenchTarget& target) {
    int argc = 1;
    char name[] = "tabulon_bench_sqleditor";
    char* argv[] = {name, nullptr};
    // The QApplication exists only in tab mode; argc and argv must stay valid for as long as it
    // lives.
    QApplication application(argc, argv);
    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, deSqlDB);
    QWidget host;
    auto* pageControl = new TKorvexPageControl(&host, info);
    (new QVBoxLayout(&host))->addWidget(pageControl);
    TKorvexTabSheet& tab = *pageControl->AddTab();
    host.resize(1000, 700);
    host.show();
    tab.Editor()->SetText("SELECT 1");
    // The first run, of SELECT 1, connects and starts the tab before anything is measured.
    tab.RunQuery();
    WaitForIdle(tab);
    QApplication::processEvents();
    // The grid is taken to be the first QTableView found under the tab.
    auto* grid = tab.findChild<QTableView*>();

    tab.Editor()->SetText(GridSelect());
    ReturnFreedMemory();
    Measured measured;
    measured.residentBefore = ResidentBytes();
    const Stopwatch stopwatch;
    tab.RunQuery();
    WaitForIdle(tab);
    // A synchronous repaint makes the timing end at a painted grid rather than at a scheduled
    // paint.
    grid->viewport()->repaint();
    const LoopTiming timing = stopwatch.Elapsed();
    measured.seconds = timing.seconds;
    measured.cpuSeconds = timing.cpuSeconds;
    measured.residentAfter = ResidentBytes();
    measured.rows = grid->model()->rowCount();
    return measured;
}

}  // namespace

int RunGridChild(const std::string& mode, const BenchTarget& target, const std::string& resultFile) {
    testsupport::SettingsFile result;
    try {
        // Any mode other than "tab" runs the query-only measurement.
        const Measured measured = mode == "tab" ? ThroughTheTab(target) : QueryAlone(target);
        result.Set("seconds", std::to_string(measured.seconds));
        result.Set("cpu_seconds", std::to_string(measured.cpuSeconds));
        result.Set("resident_before", std::to_string(measured.residentBefore));
        result.Set("resident_after", std::to_string(measured.residentAfter));
        result.Set("rows", std::to_string(measured.rows));
    } catch (const std::exception& error) {
        result.Set("failure", error.what());
    }
    result.Write(resultFile);
    // An exit code of 1 together with a "failure" entry lets the parent report the failure's text.
    if (const auto failure = result.Get("failure")) {
        std::cerr << mode << ": " << *failure << "\n";
        return 1;
    }
    return 0;
}
