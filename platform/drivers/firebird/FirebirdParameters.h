#pragma once
#include <string>
#include <vector>

#include "FirebirdApi.h"
#include "FirebirdSqlda.h"
#include "data/Variant.h"

namespace drivers::firebird {

// The input parameters of a prepared statement: what the server expects for each, and
// the buffers each Execute fills from the values given. A value is sent in its own type
// (text as text, exact decimals as scaled integers of the column's scale, dates
// encoded) and the server converts it to the parameter's type with its own rules;
// blobs are written first and sent by id.
class Parameters {
public:
    void Describe(const Api& api, isc_stmt_handle* statement);
    int Count() const { return static_cast<int>(targets_.size()); }

    // The XSQLDA to execute with (nullptr without parameters). Blobs are created in `tr`.
    XSQLDA* Bind(const std::vector<TVariant>& values, const Api& api, isc_db_handle* db, isc_tr_handle* tr);

private:
    struct Target {
        short type;  // without the nullable flag
        short subtype;
        short scale;
        short length;
    };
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
