#pragma once
#include <functional>
#include <string>

#include <ibase.h>

#include "data/Variant.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// The value a fetched output variable holds, typed to its column's field type.
// `readBlob` gives a blob's whole content.
TVariant DecodeValue(const XSQLVAR& var, const ColumnInfo& column,
                     const std::function<std::string(const ISC_QUAD&)>& readBlob);

}  // namespace drivers::firebird
