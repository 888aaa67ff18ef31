/*
 * Reads one statement's rows forward and turns each cell into a TVariant. Cells come either from a
 * whole PGresult, read by row index, or from a PgRowStream. Both paths fill cells_ with text
 * views, and PgTextToVariant converts them using each column's Oid, read once at construction.
 */
#include "PgResult.h"

#include "PgValues.h"

namespace drivers::postgresql {

PgResult::PgResult(const PgApi& api, PgResultPtr result, std::vector<ColumnInfo> columns)
    : api_(api), result_(std::move(result)), columns_(std::move(columns)) {
    // A result without columns keeps rowCount_ at 0, so Next returns false at once.
    if (columns_.empty()) return;
    rowCount_ = api_.PQntuples(result_.get());
    ReadTypes(result_.get());
}

PgResult::PgResult(const PgApi& api, std::shared_ptr<PgRowStream> stream, std::vector<ColumnInfo> columns)
    : api_(api), result_(OwnResult(api, nullptr)), stream_(std::move(stream)), columns_(std::move(columns)) {
    ReadTypes(stream_->Description());
}

void PgResult::ReadTypes(const PGresult* description) {
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) types_.push_back(api_.PQftype(description, i));
}

bool PgResult::Next(std::vector<TVariant>& row) {
    if (stream_) {
        // Throws the server's error when the streamed statement failed part-way.
        if (!stream_->Next(cells_)) return false;
    } else {
        if (nextRow_ >= rowCount_) return false;
        const int r = nextRow_++;
        cells_.resize(columns_.size());
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            // The views point into the PGresult owned by result_.
            if (api_.PQgetisnull(result_.get(), r, c))
                cells_[c].reset();
            else
                cells_[c].emplace(api_.PQgetvalue(result_.get(), r, c),
                                  static_cast<size_t>(api_.PQgetlength(result_.get(), r, c)));
        }
    }
    // The values of the row that was in `row` lend their buffers to this one's.
    row.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (cells_[c])
            PgTextToVariant(api_, columns_[c].fieldType, types_[c], *cells_[c], row[c]);
        else
            row[c] = TVariant();
    }
    return true;
}

}  // namespace drivers::postgresql
