#include "MyResult.h"

#include "MyTypes.h"
#include "MyValues.h"

namespace drivers::mysql {

MyResult::MyResult(const MyApi& api, MyResultPtr result) : api_(api), result_(std::move(result)) {
    if (!result_) return;
    fields_ = api_.mysql_fetch_fields(result_.get());
    const unsigned int count = api_.mysql_num_fields(result_.get());
    columns_.reserve(count);
    for (unsigned int i = 0; i < count; ++i) columns_.push_back(DescribeMyColumn(api_, fields_[i]));
}

bool MyResult::Next(std::vector<TVariant>& row) {
    if (!result_) return false;
    MYSQL_ROW values = api_.mysql_fetch_row(result_.get());
    if (!values) return false;
    const unsigned long* lengths = api_.mysql_fetch_lengths(result_.get());
    row.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (!values[c]) {
            row[c] = TVariant();
            continue;
        }
        row[c] = MyTextToVariant(columns_[c].fieldType, fields_[c], std::string_view(values[c], lengths[c]));
    }
    return true;
}

}  // namespace drivers::mysql
