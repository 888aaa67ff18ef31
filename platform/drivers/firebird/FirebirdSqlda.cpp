/*
 * Allocates XSQLDA descriptors and lays out the aligned buffers their variables are read into.
 */
#include "FirebirdSqlda.h"

#include <cstring>

namespace drivers::firebird {

Sqlda::Sqlda(int capacity) {
    // Capacity is kept at 1 or more, so the descriptor always has room for one XSQLVAR.
    if (capacity < 1) capacity = 1;
    const size_t bytes = XSQLDA_LENGTH(capacity);
    sqlda_.reset(static_cast<XSQLDA*>(::operator new(bytes)));
    std::memset(sqlda_.get(), 0, bytes);
    sqlda_->version = SQLDA_VERSION1;
    sqlda_->sqln = static_cast<ISC_SHORT>(capacity);
}

int DataAreaSize(const XSQLVAR& var) {
    switch (var.sqltype & ~1) {
        case SQL_VARYING: return var.sqllen + 2;
        default: return var.sqllen;
    }
}

void Sqlda::AllocateBuffers() {
    const int count = Count();
    std::vector<size_t> offsets(count);
    size_t words = 0;
    for (int i = 0; i < count; ++i) {
        offsets[i] = words;
        // Each variable gets whole 8-byte words, so every data area is aligned. A VARYING of
        // length 10 needs 12 bytes and takes 2 words.
        words += (static_cast<size_t>(DataAreaSize(Var(i))) + sizeof(ISC_INT64) - 1) / sizeof(ISC_INT64);
    }
    // Keeps at least one element, so data() points somewhere even with no variables.
    data_.assign(words == 0 ? 1 : words, 0);
    indicators_.assign(count == 0 ? 1 : count, 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& var = Var(i);
        var.sqltype |= 1;
        var.sqldata = reinterpret_cast<ISC_SCHAR*>(data_.data() + offsets[i]);
        var.sqlind = &indicators_[i];
    }
}

}  // namespace drivers::firebird
