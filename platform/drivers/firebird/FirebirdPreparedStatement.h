#pragma once
#include <memory>

#include "FirebirdStatement.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// A statement prepared once and run per Execute with new values; in auto-commit mode
// each Execute commits on its own.
class FirebirdPreparedStatement final : public PreparedStatement {
public:
    FirebirdPreparedStatement(std::shared_ptr<Session> session, std::unique_ptr<Statement> statement)
        : session_(std::move(session)), statement_(std::move(statement)) {}

    int ParamCount() const override { return statement_->ParamCount(); }
    int64_t Execute(const std::vector<TVariant>& params) override;

private:
    std::shared_ptr<Session> session_;
    std::unique_ptr<Statement> statement_;
};

}  // namespace drivers::firebird
