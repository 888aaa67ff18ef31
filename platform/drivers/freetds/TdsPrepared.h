#pragma once
#include <memory>
#include <string>
#include <vector>

#include "TdsSession.h"
#include "TdsSql.h"

namespace drivers::freetds {

// DB-Library has no prepared statements: every execution is a call of sp_executesql with
// the statement, its parameter declarations and the values as typed parameters, so no
// value ever becomes SQL text. The declarations are asked of the server once
// (sp_describe_undeclared_parameters), which keeps them, and with them the server's
// cached plan, the same for every row and gives NULLs the column's own type.
class TdsPreparedStatement : public PreparedStatement {
public:
    // Without `describe`, declarations come from each execution's values, which saves
    // the round trip of asking the server for a statement that runs once.
    TdsPreparedStatement(std::shared_ptr<TdsSession> session, std::string sql, bool describe = true);

    int ParamCount() const override { return paramCount_; }
    int64_t Execute(const std::vector<TVariant>& params) override;
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;
    // One execution, with everything it gave back (rows included).
    TdsOutcome Run(const std::vector<TVariant>& params);

private:
    void Describe();
    const std::string& DeclarationsFor(const std::vector<TVariant>& params);
    bool SendCall(const TdsApi& api, DBPROCESS* process, const std::vector<TVariant>& params);

    std::shared_ptr<TdsSession> session_;
    std::string sql_;
    std::vector<MarkerSpan> markers_;
    int paramCount_ = 0;
    std::vector<std::string> names_;           // "@P1", "@P2", ...
    std::vector<std::string> describedTypes_;  // empty when the server could not tell
    bool fullyDescribed_ = false;              // then declarations_ never changes
    std::vector<std::string> lastTypes_;       // the natural types of the last execution
    std::vector<std::string> types_;           // the declared types of this execution
    std::string declarations_;

    // Per execution: the statement text when an empty value replaced its marker, and the
    // values' storage, which must stay put until the call has been sent.
    std::string statement_;
    std::vector<const char*> literals_;
    std::vector<DBNUMERIC> numerics_;
    std::vector<DBDATETIMEALL> dates_;
    std::vector<DBBIGINT> integers_;
    std::vector<DBFLT8> floats_;
    std::vector<DBBIT> bits_;
};

}  // namespace drivers::freetds
