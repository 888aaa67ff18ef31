/*
 * Serves a statement's rows as TVariant values from one of two sources: a result stored whole on
 * the client, fetched row by row with its lengths, or a MyRowStream that hands over its cells as
 * views. Either way cells_ holds views or nullopt for NULL. Each cell is then converted by its
 * column's type, using the field descriptions captured once at construction.
 */
#include "MyResult.h"

#include "MyTypes.h"
#include "MyValues.h"

namespace drivers::mysql {

MyResult::MyResult(const MyApi& api, MyResultPtr result) : api_(api), result_(std::move(result)) {
    if (result_) Describe(api_.mysql_fetch_fields(result_.get()), api_.mysql_num_fields(result_.get()));
}

MyResult::MyResult(const MyApi& api, std::shared_ptr<MyRowStream> stream)
    : api_(api), result_(nullptr, MyResultDeleter{&api}), stream_(std::move(stream)) {
    // fields_ points into the stream's own vector, which stays alive as long as stream_ holds it.
    Describe(stream_->Fields().data(), stream_->Fields().size());
}

void MyResult::Describe(const MYSQL_FIELD* fields, size_t count) {
    fields_ = fields;
    columns_.reserve(count);
    for (size_t i = 0; i < count; ++i) columns_.push_back(DescribeMyColumn(api_, fields[i]));
}

bool MyResult::Next(std::vector<TVariant>& row) {
    if (stream_) {
        if (!stream_->Next(cells_)) return false;
    } else {
        if (!result_) return false;
        MYSQL_ROW values = api_.mysql_fetch_row(result_.get());
        if (!values) return false;
        const unsigned long* lengths = api_.mysql_fetch_lengths(result_.get());
        cells_.resize(columns_.size());
        for (size_t c = 0; c < columns_.size(); ++c) {
            // These views point into the fetched row's buffers and hold only until the next fetch.
            if (values[c])
                cells_[c].emplace(values[c], lengths[c]);
            else
                cells_[c].reset();
        }
    }
    // The values of the row that was in `row` lend their buffers to this one's.
    row.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (cells_[c])
            MyTextToVariant(columns_[c].fieldType, fields_[c], *cells_[c], row[c]);
        else
            row[c] = TVariant();
    }
    return true;
}

}  // namespace drivers::mysql
