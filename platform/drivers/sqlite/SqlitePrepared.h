#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteSession.h"

namespace drivers::sqlite {

// Binds `value` to the parameter at `position` (from 1). Texts made for dates and times
// go into `texts`, which must outlive the step unless `copy` has SQLite copy every value.
void BindParameter(const Statement& statement, int position, const TVariant& value, bool copy,
                   std::vector<std::string>& texts);
// Raises unless the statement takes `given` parameters.
void CheckParameterCount(const Statement& statement, size_t given);

class SqlitePrepared : public PreparedStatement {
public:
    explicit SqlitePrepared(Statement statement);

    int ParamCount() const override { return paramCount_; }
    int64_t Execute(const std::vector<TVariant>& params) override;
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;

private:
    int64_t Run(const std::vector<TVariant>& params, bool beginTransaction);

    Statement statement_;
    int paramCount_;
    std::vector<std::string> dateTexts_;  // dates bound as ISO text live here until the step ends
};

}  // namespace drivers::sqlite
