#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteSession.h"

namespace drivers::sqlite {

// Binds `value` to the parameter at `position` (from 1). A date or time is bound as its
// ISO text, written at `dateRoom` (kIsoTextRoom characters), which must outlive the step
// unless `copy` has SQLite copy every value.
void BindParameter(const Statement& statement, int position, const TVariant& value, bool copy, char* dateRoom);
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
    // Room for each parameter's date or time bound as ISO text, there until the step ends;
    // written in place, so that binding a date allocates nothing.
    std::vector<char> dateRoom_;
};

}  // namespace drivers::sqlite
