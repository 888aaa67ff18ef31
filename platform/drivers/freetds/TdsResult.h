#pragma once
#include "TdsSession.h"

namespace drivers::freetds {

// The rows of one executed batch, already read from the server.
class TdsResult : public Result {
public:
    explicit TdsResult(TdsOutcome outcome) : outcome_(std::move(outcome)) {}

    const std::vector<ColumnInfo>& Columns() const override { return outcome_.columns; }
    bool Next(std::vector<TVariant>& row) override {
        if (next_ >= outcome_.rows.size()) return false;
        row = std::move(outcome_.rows[next_++]);
        return true;
    }

private:
    TdsOutcome outcome_;
    size_t next_ = 0;
};

}  // namespace drivers::freetds
