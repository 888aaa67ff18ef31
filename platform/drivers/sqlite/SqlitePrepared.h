#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drivers/Driver.h"
#include "drivers/sqlite/SqliteSession.h"

namespace drivers::sqlite {

class SqlitePrepared : public PreparedStatement {
public:
    explicit SqlitePrepared(Statement statement);

    int ParamCount() const override { return paramCount_; }
    int64_t Execute(const std::vector<TVariant>& params) override;
    int64_t ExecuteAndCommit(const std::vector<TVariant>& params) override;

private:
    int64_t Run(const std::vector<TVariant>& params, bool beginTransaction);
    void Bind(int position, const TVariant& value);

    Statement statement_;
    int paramCount_;
    std::vector<std::string> dateTexts_;  // dates bound as ISO text live here until the step ends
};

}  // namespace drivers::sqlite
