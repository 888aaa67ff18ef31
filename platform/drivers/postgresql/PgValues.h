#pragma once
#include <postgres_ext.h>

#include <string_view>

#include "PgApi.h"
#include "data/FieldType.h"
#include "data/Variant.h"

namespace drivers::postgresql {

// A non-NULL value in the server's text format as the value of a column of field type
// `fieldType` (PostgreSQL type `type`). A text that does not fit the field type (dates
// before year 1 or "infinity", times of 24:00, numeric NaN) is delivered as the text
// itself rather than lost. timestamptz values become UTC. Written into `out`, whose text
// or bytes buffer takes the value when it has room.
void PgTextToVariant(const PgApi& api, TFieldType fieldType, Oid type, std::string_view text, TVariant& out);

}  // namespace drivers::postgresql
