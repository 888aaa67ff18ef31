#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "OciApi.h"
#include "drivers/Driver.h"

namespace drivers::oracle {

class OracleStatement;

// One logged-in OCI session: environment, error, server, service context and session
// handles. Statements register with it, so Close releases them before the session ends
// and a statement or result outliving Close fails cleanly instead of using freed handles.
class OracleSession {
public:
    // Attaches and logs in; raises DriverError with Oracle's message on failure.
    OracleSession(const OciApi& api, const ConnectParams& params);
    ~OracleSession();
    OracleSession(const OracleSession&) = delete;
    OracleSession& operator=(const OracleSession&) = delete;

    void Close();
    bool IsOpen() const { return session_ != nullptr; }
    void RequireOpen() const;

    const OciApi& Api() const { return *api_; }
    oci::OCIEnv* Env() const { return env_; }
    oci::OCIError* Err() const { return err_; }
    oci::OCISvcCtx* Svc() const { return svc_; }

    // Raises the error of `status` unless it is a success.
    void Check(oci::sword status, const char* what) const;

    bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();

    void Register(OracleStatement* statement) { statements_.insert(statement); }
    void Unregister(OracleStatement* statement) { statements_.erase(statement); }

private:
    void AllocateHandle(void** handle, oci::ub4 type, const char* what);
    void FreeHandles();

    const OciApi* api_;
    oci::OCIEnv* env_ = nullptr;
    oci::OCIError* err_ = nullptr;
    oci::OCIServer* server_ = nullptr;
    oci::OCISvcCtx* svc_ = nullptr;
    oci::OCISession* session_ = nullptr;
    bool attached_ = false;
    bool autoCommit_ = true;
    std::set<OracleStatement*> statements_;
};

// A prepared OCI statement of a session.
class OracleStatement {
public:
    OracleStatement(std::shared_ptr<OracleSession> session, const std::string& sql);
    ~OracleStatement();
    OracleStatement(const OracleStatement&) = delete;
    OracleStatement& operator=(const OracleStatement&) = delete;

    bool IsAlive() const { return stmt_ != nullptr; }
    OracleSession& Session() const;
    oci::OCIStmt* Handle() const;
    bool IsQuery() const { return query_; }

    // Runs it, committing when the session commits every statement.
    void Execute();
    int64_t RowCount() const;

    // Called by the session when it closes.
    void Release();

private:
    std::shared_ptr<OracleSession> session_;
    oci::OCIStmt* stmt_ = nullptr;
    bool query_ = false;
};

}  // namespace drivers::oracle
