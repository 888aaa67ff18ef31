#pragma once
#include <QThread>
#include <functional>
#include <memory>
#include <string>

class TQdDbConnectionInfo;
class TQdQuery;

// Runs one statement of the SQL editor on a thread of its own, so the GUI thread never
// waits for a server. What it leaves for its tab is an error text, a result text and
// whether the statement was taken as one that returns rows; it knows nothing of controls.
//
// Its completion reaches the GUI thread exactly once per started worker, through the
// queued delivery of QThread::finished, and the worker deletes itself (deleteLater) once
// the handler has returned; nothing on the GUI thread ever waits for it. Stopping it
// (Terminate) only raises a flag: the statement already sent runs to its end and the
// completion still arrives, for the tab to judge.
//
// While it runs it alone uses its query and, through it, the query's connection
// description; everything else of the library stays on the GUI thread.
class TSqlExecThread : public QThread {
    Q_OBJECT

public:
    using FinishHandler = std::function<void(TSqlExecThread& sender)>;

    // Made idle with a 4 MiB stack; nothing runs until ExecuteSQL. `query` (not owned) may
    // be null, which the run reports as its error. `onFinish` runs on the GUI thread (the
    // thread that made the worker), inside the program's handler guard.
    TSqlExecThread(TQdQuery* query, FinishHandler onFinish);
    ~TSqlExecThread() override;

    // Stores the command unchanged and starts the thread. A command that is empty once
    // blanks and control characters are trimmed raises "No SqlCommand" and starts nothing;
    // the caller then deletes the worker. Call it once.
    void ExecuteSQL(const std::string& sqlCommand);

    // The stop request, made and read on the GUI thread.
    void Terminate() { requestInterruption(); }
    bool IsTerminated() const { return isInterruptionRequested(); }

    // For the finish handler.
    const std::string& SqlCommand() const { return sqlCommand_; }
    const std::string& ErrorText() const { return errorText_; }
    const std::string& ResultText() const { return resultText_; }
    bool IsSelect() const { return isSelect_; }

    // For a tab that goes away while its statement runs: the worker takes over what the
    // statement runs on (freed with the worker, after the statement has ended) and drops
    // its completion.
    void AdoptAndDropCompletion(std::unique_ptr<TQdQuery> query, std::unique_ptr<TQdDbConnectionInfo> info);

    // Workers whose statement has not ended yet, in the whole program.
    static int RunningCount();

protected:
    // The thread body: RunCommand, with any failure caught as the error text.
    void run() override;

private:
    void RunCommand();
    // On the GUI thread, once the thread has finished.
    void HandOverCompletion();

    TQdQuery* query_;
    FinishHandler onFinish_;
    std::string sqlCommand_;
    std::string errorText_;
    std::string resultText_;
    bool isSelect_ = false;
    // The description is declared first so that it outlives the query made on it.
    std::unique_ptr<TQdDbConnectionInfo> adoptedInfo_;
    std::unique_ptr<TQdQuery> adoptedQuery_;
};
