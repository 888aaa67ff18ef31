#include "MyConnection.h"

#include "MyResult.h"
#include "MyStatement.h"
#include "MyStatementText.h"

namespace drivers::mysql {

namespace {

// After a failure part-way through several statements, the results still queued must
// be read off, or the connection refuses everything that follows.
void DiscardPendingResults(const MyApi& api, MYSQL* conn) {
    while (api.mysql_next_result(conn) == 0) MyResultPtr(api.mysql_store_result(conn), MyResultDeleter{&api});
}

}  // namespace

MyConnection::~MyConnection() { Close(); }

void MyConnection::Open(const ConnectParams& params) {
    Close();
    session_ = std::make_shared<MySession>(LoadMyApi(params.libraryPath), params, autoCommit_);
}

void MyConnection::Close() {
    if (!session_) return;
    session_->Close();  // statements still holding the session now fail cleanly
    session_.reset();
}

MySession& MyConnection::Session() const {
    if (!session_) throw DriverError("The MySQL/MariaDB connection is not open");
    return *session_;
}

void MyConnection::SetAutoCommit(bool on) {
    if (session_) session_->SetAutoCommit(on);
    autoCommit_ = on;
}

void MyConnection::Commit() { Session().Commit(); }
void MyConnection::Rollback() { Session().Rollback(); }
void MyConnection::Savepoint(const std::string& name) { Session().Savepoint(name); }
void MyConnection::RollbackToSavepoint(const std::string& name) { Session().RollbackToSavepoint(name); }
void MyConnection::ReleaseSavepoint(const std::string& name) { Session().ReleaseSavepoint(name); }

std::unique_ptr<Result> MyConnection::Execute(const std::string& sql) {
    MySession& session = Session();
    const MyApi& api = session.Api();
    MYSQL* conn = session.Handle();
    session.SendQuery(sql);
    // The rows of a text of one statement are handed on as they arrive.
    const bool streams = StreamsItsRows(sql);

    // Several statements give several results; the last statement's is the answer.
    MyResultPtr last(nullptr, MyResultDeleter{&api});
    for (;;) {
        last.reset(streams ? api.mysql_use_result(conn) : api.mysql_store_result(conn));
        if (!last && api.mysql_field_count(conn) != 0) {
            DriverError error = session.Failure();
            DiscardPendingResults(api, conn);
            throw error;
        }
        if (streams && last) return std::make_unique<MyResult>(api, session.Stream(std::move(last)));
        session.SetRowsAffected(static_cast<int64_t>(api.mysql_affected_rows(conn)));
        int next = api.mysql_next_result(conn);
        if (next > 0) throw session.Failure();
        if (next < 0) break;
    }
    return std::make_unique<MyResult>(api, std::move(last));
}

// The client library binds values only to statements whose rows come in the binary
// protocol, which this driver does not read: the values are written into the text as
// the session's own literals instead.
std::unique_ptr<Result> MyConnection::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    const MySession& session = Session();
    return Execute(WithLiterals(sql, params.size(), [&](size_t i) { return session.Literal(params[i]); }));
}

std::unique_ptr<PreparedStatement> MyConnection::Prepare(const std::string& sql) {
    Session();
    return std::make_unique<MyStatement>(session_, sql);
}

}  // namespace drivers::mysql
