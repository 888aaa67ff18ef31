#pragma once
#include <span>
#include <string>
#include <vector>

#include "FirebirdApi.h"
#include "FirebirdSqlda.h"
#include "data/Variant.h"

namespace drivers::firebird {

// Rows of values, one after the other.
using ValueRows = std::span<const std::vector<TVariant>* const>;

// The input parameters of a prepared statement: what the server expects for each, and
// the buffers each Execute fills from the values given. A value is sent in its own type
// (text as text, exact decimals as scaled integers of the column's scale, dates
// encoded) and the server converts it to the parameter's type with its own rules;
// blobs are written first and sent by id.
class Parameters {
public:
    // A parameter as the server describes it.
    struct Target {
        short type;  // without the nullable flag
        short subtype;
        short scale;
        short length;
    };

    void Describe(const Api& api, isc_stmt_handle* statement);
    int Count() const { return static_cast<int>(targets_.size()); }
    const std::vector<Target>& Targets() const { return targets_; }

    // The XSQLDA to execute with (nullptr without parameters), the values of `rows` bound
    // in order. Blobs are created in `tr`.
    XSQLDA* Bind(ValueRows rows, const Api& api, isc_db_handle* db, isc_tr_handle* tr);

private:
    struct Slot {
        ISC_INT64 fixed = 0;  // numbers, dates, blob ids
        std::string bytes;    // VARYING text: length word, then the bytes
        ISC_SHORT indicator = 0;
    };

    void BindOne(int index, const TVariant& value, const Api& api, isc_db_handle* db, isc_tr_handle* tr);

    Sqlda sqlda_;
    std::vector<Target> targets_;
    std::vector<Slot> slots_;
};

}  // namespace drivers::firebird
