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
// lives, a row posted through the destination query waits, uncommitted, until SendRows
// sends the rows posted since the last call, each in a savepoint of its own so that a
// failing row is undone alone (the query's own post handler, which commits, is set
// aside). The connection does not commit statements on its own: the SQLdb
// transaction's implicit mode and the Zeos AutoCommit are switched off. Committing is
// the run's business; the destructor only puts the handler and the commit mode back.
//
// The buffer engine has no server and no savepoints: its rows are stored as they are
// posted.
class TQdImportTransaction {
public:
    TQdImportTransaction(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery);
    ~TQdImportTransaction();
    TQdImportTransaction(const TQdImportTransaction&) = delete;
    TQdImportTransaction& operator=(const TQdImportTransaction&) = delete;

    // Sends the `posted` rows posted since the last call. One entry per row, in order:
    // null where the row went in, its refusal where it did not. Raises when the
    // transaction itself fails; the rows' fate is then the transaction's.
    std::vector<std::exception_ptr> SendRows(size_t posted);

private:
    TDataSet* dataset_;
    TQdQuery* serverRows_;  // the query, when its rows go to a server
    TDataSet::Event setAsideAfterPost_;
    std::weak_ptr<TSQLConnector> implicitConnector_;    // whose implicit commits were switched off
    std::weak_ptr<TZConnection> autoCommitConnection_;  // whose AutoCommit was switched off
};
