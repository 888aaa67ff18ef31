#pragma once
#include <memory>
#include <string>
#include <vector>

#include "OracleSession.h"

namespace drivers::oracle {

// A statement prepared once whose ":1", ":2", ... markers are bound by name for every
// execution, so a marker used twice takes the same value and values never become SQL.
class OraclePreparedStatement : public PreparedStatement {
public:
    OraclePreparedStatement(std::shared_ptr<OracleSession> session, const std::string& sql);
    ~OraclePreparedStatement() override;

    int ParamCount() const override { return paramCount_; }
    int64_t Execute(const std::vector<TVariant>& params) override;
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;
    // One execution of a query, whose rows take the statement over (this object can run
    // nothing after it); a statement of another kind gives no rows and its count in
    // `rowsAffected`.
    std::unique_ptr<Result> Query(const std::vector<TVariant>& params, int64_t& rowsAffected);

private:
    void Bind(size_t index, const TVariant& value);
    OracleStatement& Statement() const;

    std::shared_ptr<OracleSession> session_;
    std::unique_ptr<OracleStatement> statement_;
    int paramCount_ = 0;
    std::vector<std::string> names_;  // ":1", ":2", ...

    // The bound values' storage, which must stay put until the statement has run.
    std::vector<oci::sb2> indicators_;
    std::vector<int64_t> integers_;
    std::vector<double> doubles_;
    std::vector<std::string> texts_;
    std::vector<void*> timestamps_;  // OCIDateTime descriptors, made when first needed
};

}  // namespace drivers::oracle
