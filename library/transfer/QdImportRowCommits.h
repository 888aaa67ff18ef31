#pragma once
#include <exception>
#include <functional>

#include "data/DataSet.h"

class TQdDbConnectionInfo;
class TQdQuery;

// Holds a copy run that commits every row on its own while the next row is read: the
// row and its commit are sent, the next row is read and posted while the server takes
// them, and only then is the server's answer waited for; so the next row can go the
// moment it comes, and no thread stands between the two. For as long as it lives, a row
// posted through the destination query waits for
// CommitRowWhileReading (the query's own post handler, which would send and commit it
// within Post, is set aside); the destructor puts the handler back.
//
// The buffer engine has no server: its rows are stored as they are posted.
class TQdImportRowCommits {
public:
    // Without `readWhileSending` (the source rows are read on the destination's own
    // connection), the next row is read once the row before it is committed.
    TQdImportRowCommits(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery, bool readWhileSending);
    ~TQdImportRowCommits();
    TQdImportRowCommits(const TQdImportRowCommits&) = delete;
    TQdImportRowCommits& operator=(const TQdImportRowCommits&) = delete;

    // Sends the row posted since the last call and commits it, while `readNext` reads and
    // posts the next row (which may touch nothing of the destination but its query's row).
    // Null once the row is committed, else why it is not: its refusal, or the failure of
    // its commit. What `readNext` raised is given in `readFailure`.
    std::exception_ptr CommitRowWhileReading(const std::function<void()>& readNext, std::exception_ptr& readFailure);

private:
    // Runs one step of sending the row: null when it succeeded, else its failure.
    std::exception_ptr Send(const std::function<void()>& step);

    TQdDbConnectionInfo& destination_;
    TDataSet* dataset_;
    TQdQuery* serverRows_;  // the query, when its rows go to a server
    const bool readWhileSending_;
    TDataSet::Event setAsideAfterPost_;
};
