#pragma once
#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "data/DataSet.h"

class TQdDbConnectionInfo;
class TQdQuery;
class TSQLConnector;
class TZConnection;

// Holds a copy run in one transaction of its destination connection. For as long as it
// lives, a row posted through the destination query waits, uncommitted, until
// StartSendingRows sends the rows posted since the last call, each in a savepoint of its
// own so that a failing row is undone alone (the query's own post handler, which commits,
// is set aside). The connection does not commit statements on its own: the SQLdb
// transaction's implicit mode and the Zeos AutoCommit are switched off. Committing is
// the run's business; the destructor only puts the handler and the commit mode back.
//
// The buffer engine has no server and no savepoints: its rows are stored as they are
// posted.
class TQdImportTransaction {
public:
    // With `sendWhileReading`, rows are sent on a thread of their own while the next rows
    // are read and posted; without (the source rows are read on the destination's own
    // connection), StartSendingRows sends them before it returns.
    TQdImportTransaction(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery, bool sendWhileReading);
    ~TQdImportTransaction();
    TQdImportTransaction(const TQdImportTransaction&) = delete;
    TQdImportTransaction& operator=(const TQdImportTransaction&) = delete;

    // Sends the `posted` rows posted since the last call; until CollectSentRows nothing but
    // posting the next rows may use the destination. Raises, the rows dropped, when they
    // cannot be sent at all.
    void StartSendingRows(size_t posted);
    // The outcomes of the rows StartSendingRows sent last, once they are sent (none when
    // none were): one entry per row, in order, null where the row went in, its refusal
    // where it did not. Raises when the transaction itself failed; the rows' fate is then
    // the transaction's.
    std::vector<std::exception_ptr> CollectSentRows();
    // The rows posted since the last StartSendingRows are never sent.
    void DropUnsentRows();

private:
    TDataSet* dataset_;
    TQdQuery* serverRows_;  // the query, when its rows go to a server
    const bool sendWhileReading_;
    std::vector<std::exception_ptr> sentOutcomes_;  // sent before StartSendingRows returned
    TDataSet::Event setAsideAfterPost_;
    std::weak_ptr<TSQLConnector> implicitConnector_;    // whose implicit commits were switched off
    std::weak_ptr<TZConnection> autoCommitConnection_;  // whose AutoCommit was switched off
};
