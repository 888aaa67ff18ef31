#pragma once
#include <memory>
#include <string>
#include <vector>

#include "PgSession.h"

namespace drivers::postgresql {

// A server-side prepared statement. The server chooses the parameter types at Prepare;
// values go as text, byte strings to bytea parameters in binary form, so nothing is
// escaped and every byte arrives.
class PgStatement final : public PreparedStatement {
public:
    static std::unique_ptr<PgStatement> Prepare(std::shared_ptr<PgSession> session, const std::string& sql);
    PgStatement(std::shared_ptr<PgSession> session, std::string name);
    ~PgStatement() override;

    int ParamCount() const override { return static_cast<int>(types_.size()); }
    int64_t Execute(const std::vector<TVariant>& params) override;
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;
    // A statement with its transaction to itself goes without waiting for the server's
    // answer; any other as ExecuteAndCommit.
    void StartExecuteAndCommit(const std::vector<TVariant>& params) override;
    int64_t FinishExecuteAndCommit() override;
    // One execution with `params` bound; the call points into this statement's buffers,
    // so it holds until the next one is bound.
    PgPreparedCall Bound(const std::vector<TVariant>& params);

    // Appends the line of COPY's text format that carries `params` as this statement's
    // execution would bind them: the same text of every value, so either way the server
    // reads the same values.
    void AppendCopyLine(const std::vector<TVariant>& params, std::string& line);

private:
    void CheckParamCount(size_t given) const;
    int64_t Run(const std::vector<TVariant>& params, bool commit);
    int64_t AffectedRows(PGresult* result) const;
    void Bind(int index, const TVariant& value);

    std::shared_ptr<PgSession> session_;
    std::string name_;
    std::vector<Oid> types_;
    // kept between executions so a bulk insert allocates nothing per row
    std::vector<std::string> buffers_;
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    bool sentAlone_ = false;  // StartExecuteAndCommit sent it, its answer still to come
};

}  // namespace drivers::postgresql
