#include "SqlExecThread.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Guard.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "SqlStatementText.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "data/TextScan.h"

namespace {

constexpr unsigned kStackSize = 4 * 1024 * 1024;
constexpr unsigned long kPauseBeforeStatementMs = 300;

std::atomic<int> running{0};

// A statement still running at quit sits inside a client library on its own thread, and
// a normal end of the program would free the descriptions and unload the libraries under
// it. Ending the process at once instead lets the operating system close its connection,
// so the server rolls back the unfinished statement, and nothing is torn down beneath it.
void EndProgramIfStatementsRun() {
    if (running.load() == 0) return;
    std::fflush(nullptr);
    std::quick_exit(0);
}

void WatchForQuit() {
    static bool watching = false;  // GUI thread only
    if (watching || QCoreApplication::instance() == nullptr) return;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &EndProgramIfStatementsRun);
    watching = true;
}

}  // namespace

TSqlExecThread::TSqlExecThread(TQdQuery* query, FinishHandler onFinish)
    : query_(query), onFinish_(std::move(onFinish)) {
    setStackSize(kStackSize);
    // The worker object lives on the GUI thread, so finished (emitted on the worker's own
    // thread) is delivered there, after the thread body has returned.
    connect(this, &QThread::finished, this, &TSqlExecThread::HandOverCompletion, Qt::QueuedConnection);
}

TSqlExecThread::~TSqlExecThread() = default;

void TSqlExecThread::ExecuteSQL(const std::string& sqlCommand) {
    if (textscan::TrimBlanks(sqlCommand).empty()) throw std::runtime_error("No SqlCommand");
    sqlCommand_ = sqlCommand;
    WatchForQuit();
    ++running;
    start();
}

void TSqlExecThread::AdoptAndDropCompletion(std::unique_ptr<TQdQuery> query,
                                            std::unique_ptr<TQdDbConnectionInfo> info) {
    adoptedInfo_ = std::move(info);
    adoptedQuery_ = std::move(query);
    onFinish_ = nullptr;
}

int TSqlExecThread::RunningCount() { return running.load(); }

void TSqlExecThread::run() {
    errorText_.clear();
    try {
        RunCommand();
    } catch (const std::exception& e) {
        errorText_ = e.what();
    } catch (...) {
        errorText_ = "Unknown error";
    }
    --running;
}

void TSqlExecThread::RunCommand() {
    isSelect_ = sqltext::StatementReturnsRows(sqlCommand_);
    errorText_.clear();
    if (query_ == nullptr) {
        errorText_ = "Internal FQuery not assigned";
        return;
    }
    msleep(kPauseBeforeStatementMs);
    try {
        query_->Close();
        TStringList* sql = query_->SQL();
        if (sql == nullptr) throw EDatabaseError("The connection has no access engine to run the statement on");
        SetStatementText(*sql, sqlCommand_);
        if (isSelect_) {
            query_->SetPacketRecords(-1);
            query_->Reopen();
            // The server answered without columns (a PRAGMA that sets a value): there are
            // no rows to show, so the run reads as a statement that changed none.
            if (query_->FieldCount() == 0) {
                isSelect_ = false;
                resultText_ = "Command successfully executed. Rows affected (0)";
            }
        } else {
            query_->ExecSQL();
            resultText_ =
                "Command successfully executed. Rows affected (" + std::to_string(query_->RowsAffected()) + ")";
        }
    } catch (const std::exception& e) {
        errorText_ = e.what();
    }
}

void TSqlExecThread::HandOverCompletion() {
    if (onFinish_) RunGuarded([this] { onFinish_(*this); });
    deleteLater();
}
