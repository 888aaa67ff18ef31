#include "PgResult.h"

#include "PgValues.h"

namespace drivers::postgresql {

PgResult::PgResult(const PgApi& api, PgResultPtr result, std::vector<ColumnInfo> columns)
    : api_(api), result_(std::move(result)), columns_(std::move(columns)) {
    if (columns_.empty()) return;
    rowCount_ = api_.PQntuples(result_.get());
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) types_.push_back(api_.PQftype(result_.get(), i));
}

bool PgResult::Next(std::vector<TVariant>& row) {
    if (nextRow_ >= rowCount_) return false;
    const PGresult* result = result_.get();
    const int r = nextRow_++;
    row.resize(columns_.size());
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
        if (api_.PQgetisnull(result, r, c)) {
            row[c] = TVariant();
            continue;
        }
        std::string_view text(api_.PQgetvalue(result, r, c), static_cast<size_t>(api_.PQgetlength(result, r, c)));
        row[c] = PgTextToVariant(api_, columns_[c].fieldType, types_[c], text);
    }
    return true;
}

}  // namespace drivers::postgresql
