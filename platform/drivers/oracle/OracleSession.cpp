/*
 * Opens and closes one OCI login and the statements prepared on it. The constructor creates a
 * UTF-8 environment, allocates the error, server, service-context and session handles, attaches to
 * the server and begins the session, undoing the steps already taken if any of them fails. Every
 * checked call goes through Check, which turns a failed status into a DriverError built from the
 * error handle's records. OracleStatement prepares SQL on the session and registers itself with
 * it. Close releases every registered statement, rolls back when autocommit is off, ends the
 * session, detaches and frees the handles; after that, a statement's Session() throws because its
 * handle is null.
 */
#include "OracleSession.h"

#include "OracleError.h"
#include "OracleSql.h"

namespace drivers::oracle {

using namespace oci;

OracleSession::OracleSession(const OciApi& api, const ConnectParams& params) : api_(&api) {
    const sword created =
        api.OCIEnvNlsCreate(&env_, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, AL32UTF8, AL32UTF8);
    if (created != OCI_SUCCESS) {
        // The error handle does not exist yet, so the records come from the environment handle,
        // and they are read before FreeHandles clears env_.
        DriverError error = MakeOracleError(created, ReadErrorRecords(api, env_, OCI_HTYPE_ENV), "OCIEnvNlsCreate");
        FreeHandles();
        throw error;
    }
    try {
        // The error handle comes first because every Check after it reads its records from err_.
        AllocateHandle(reinterpret_cast<void**>(&err_), OCI_HTYPE_ERROR, "OCIHandleAlloc(error)");
        AllocateHandle(reinterpret_cast<void**>(&server_), OCI_HTYPE_SERVER, "OCIHandleAlloc(server)");
        AllocateHandle(reinterpret_cast<void**>(&svc_), OCI_HTYPE_SVCCTX, "OCIHandleAlloc(service context)");
        AllocateHandle(reinterpret_cast<void**>(&session_), OCI_HTYPE_SESSION, "OCIHandleAlloc(session)");

        const std::string connect = ConnectString(params);
        Check(api.OCIServerAttach(server_, err_, reinterpret_cast<const OraText*>(connect.data()),
                                  static_cast<sb4>(connect.size()), OCI_DEFAULT),
              "OCIServerAttach");
        // Set only after the attach succeeds, so cleanup detaches only a server that was attached.
        attached_ = true;
        Check(api.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, server_, 0, OCI_ATTR_SERVER, err_), "OCIAttrSet(server)");

        // Without user and password the operating system's login is used (OS authentication).
        const bool external = params.user.empty() && params.password.empty();
        if (!external) {
            Check(api.OCIAttrSet(session_, OCI_HTYPE_SESSION, const_cast<char*>(params.user.data()),
                                 static_cast<ub4>(params.user.size()), OCI_ATTR_USERNAME, err_),
                  "OCIAttrSet(user name)");
            Check(api.OCIAttrSet(session_, OCI_HTYPE_SESSION, const_cast<char*>(params.password.data()),
                                 static_cast<ub4>(params.password.size()), OCI_ATTR_PASSWORD, err_),
                  "OCIAttrSet(password)");
        }
        // With OCI_CRED_EXT no user name or password attributes were set.
        Check(api.OCISessionBegin(svc_, err_, session_, external ? OCI_CRED_EXT : OCI_CRED_RDBMS, OCI_DEFAULT),
              "OCISessionBegin");
        Check(api.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, session_, 0, OCI_ATTR_SESSION, err_), "OCIAttrSet(session)");
    } catch (...) {
        if (attached_) api.OCIServerDetach(server_, err_, OCI_DEFAULT);
        attached_ = false;
        FreeHandles();
        throw;
    }
}

// Close returns at once when env_ is already null, so destroying an already closed session does
// nothing more.
OracleSession::~OracleSession() { Close(); }

void OracleSession::AllocateHandle(void** handle, ub4 type, const char* what) {
    const sword status = api_->OCIHandleAlloc(env_, handle, type, 0, nullptr);
    if (status != OCI_SUCCESS) throw MakeOracleError(status, ReadErrorRecords(*api_, env_, OCI_HTYPE_ENV), what);
}

// For example, OCI_ERROR reads the records from err_ and throws, while OCI_SUCCESS_WITH_INFO
// returns quietly.
void OracleSession::Check(sword status, const char* what) const {
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO) return;
    throw MakeOracleError(status, ReadErrorRecords(*api_, err_, OCI_HTYPE_ERROR), what);
}

void OracleSession::RequireOpen() const {
    // session_ is null once Close or FreeHandles has run.
    if (!session_) throw DriverError("the Oracle connection is not open");
}

void OracleSession::Close() {
    if (!env_) return;
    // Statements first: they belong to the session that is about to end.
    while (!statements_.empty()) (*statements_.begin())->Release();
    if (session_ && attached_) {
        // Logging off would commit what is pending; closing without Commit must not.
        if (!autoCommit_) api_->OCITransRollback(svc_, err_, OCI_DEFAULT);
        api_->OCISessionEnd(svc_, err_, session_, OCI_DEFAULT);
    }
    if (attached_) api_->OCIServerDetach(server_, err_, OCI_DEFAULT);
    attached_ = false;
    FreeHandles();
}

// Child handles are freed before the environment. Each pointer is nulled so a second call, or a
// Close after a failed constructor, frees nothing twice.
void OracleSession::FreeHandles() {
    if (session_) api_->OCIHandleFree(session_, OCI_HTYPE_SESSION);
    if (svc_) api_->OCIHandleFree(svc_, OCI_HTYPE_SVCCTX);
    if (server_) api_->OCIHandleFree(server_, OCI_HTYPE_SERVER);
    if (err_) api_->OCIHandleFree(err_, OCI_HTYPE_ERROR);
    if (env_) api_->OCIHandleFree(env_, OCI_HTYPE_ENV);
    session_ = nullptr;
    svc_ = nullptr;
    server_ = nullptr;
    err_ = nullptr;
    env_ = nullptr;
}

void OracleSession::SetAutoCommit(bool on) {
    // Turning autocommit on commits pending work first; turning it off, or on again, only sets the
    // flag, and a closed session skips the commit.
    if (on && !autoCommit_ && session_) Commit();
    autoCommit_ = on;
}

void OracleSession::Commit() {
    RequireOpen();
    Check(api_->OCITransCommit(svc_, err_, OCI_DEFAULT), "OCITransCommit");
}

void OracleSession::Rollback() {
    RequireOpen();
    Check(api_->OCITransRollback(svc_, err_, OCI_DEFAULT), "OCITransRollback");
}

OracleStatement::OracleStatement(std::shared_ptr<OracleSession> session, const std::string& sql)
    : session_(std::move(session)) {
    OracleSession& s = *session_;
    s.RequireOpen();
    // The trailing ";" is removed unless the text is PL/SQL.
    const std::string text = WithoutStatementTerminator(sql);
    const OciApi& api = s.Api();
    s.Check(api.OCIStmtPrepare2(s.Svc(), &stmt_, s.Err(), reinterpret_cast<const OraText*>(text.data()),
                                static_cast<ub4>(text.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT),
            "OCIStmtPrepare2");
    // Registered only after the prepare succeeds, so Close never releases a statement that has no
    // handle.
    s.Register(this);
    ub2 type = 0;
    s.Check(api.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, s.Err()),
            "OCIAttrGet(statement type)");
    // This decides the iteration count in Execute.
    query_ = type == OCI_STMT_SELECT;
}

OracleStatement::~OracleStatement() { Release(); }

// Safe to call twice: the second call finds stmt_ null and returns. Unregistering keeps the
// session's Close loop moving.
void OracleStatement::Release() {
    if (!stmt_) return;
    session_->Api().OCIStmtRelease(stmt_, session_->Err(), nullptr, 0, OCI_DEFAULT);
    stmt_ = nullptr;
    session_->Unregister(this);
}

OracleSession& OracleStatement::Session() const {
    if (!stmt_) throw DriverError("the Oracle connection of this statement is closed");
    return *session_;
}

oci::OCIStmt* OracleStatement::Handle() const {
    // Called only for its check, which throws once the statement is released.
    Session();
    return stmt_;
}

void OracleStatement::Execute() {
    OracleSession& s = Session();
    const ub4 mode = s.AutoCommit() ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
    // A query runs with 0 iterations, so its rows are fetched later by OracleResult. Other
    // statements run once. With autocommit on, OCI commits on success.
    s.Check(s.Api().OCIStmtExecute(s.Svc(), stmt_, s.Err(), query_ ? 0 : 1, 0, nullptr, nullptr, mode),
            "OCIStmtExecute");
}

int64_t OracleStatement::RowCount() const {
    OracleSession& s = Session();
    ub4 count = 0;
    s.Check(s.Api().OCIAttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, s.Err()),
            "OCIAttrGet(row count)");
    // The row count as OCI reports it, widened to int64_t.
    return count;
}

}  // namespace drivers::oracle
