#pragma once
#include <memory>

#include "data/DataSet.h"

class TQdDbConnectionInfo;
class TQdQuery;
class TSQLConnector;
class TZConnection;

namespace drivers {
class Connection;
}

// Holds a copy run in one transaction of its destination connection. For as long as it
// lives, a row posted through the destination query is sent to the server at once but
// not committed (the query's own post handler, which commits, is set aside), and the
// connection does not commit statements on its own: the SQLdb transaction's implicit
// mode and the Zeos AutoCommit are switched off. Each row can have a savepoint of its
// own, so that a failing row is undone alone. Committing is the run's business; the
// destructor only puts the handler and the commit mode back.
//
// Savepoints go to the native connection that the description holds at that moment, as
// a rollback recovery may have replaced it. The buffer engine has no server and no
// savepoints.
class TQdImportTransaction {
public:
    TQdImportTransaction(TQdDbConnectionInfo& destination, TQdQuery& destinationQuery);
    ~TQdImportTransaction();
    TQdImportTransaction(const TQdImportTransaction&) = delete;
    TQdImportTransaction& operator=(const TQdImportTransaction&) = delete;

    void BeginRow();
    void KeepRow();
    void UndoRow();

private:
    drivers::Connection* Native() const;

    TQdDbConnectionInfo& destination_;
    TDataSet* dataset_;
    TDataSet::Event setAsideAfterPost_;
    std::weak_ptr<TSQLConnector> implicitConnector_;  // whose implicit commits were switched off
    std::weak_ptr<TZConnection> autoCommitConnection_;  // whose AutoCommit was switched off
};
