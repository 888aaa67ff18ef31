#pragma once
#include <string_view>

#include "MyApi.h"
#include "data/FieldType.h"
#include "data/Variant.h"

namespace drivers::mysql {

// A non-NULL value of the text protocol as the value of a column of field type
// `fieldType` described by `field`. An unsigned integer beyond the signed 64-bit range
// comes as an exact decimal. A text that does not fit the field type (zero dates, times
// beyond 23:59:59 or negative, a TINYINT(1) holding 7) is delivered as the text itself
// rather than lost or changed. Written into `out`, whose text or bytes buffer takes the
// value when it has room.
void MyTextToVariant(TFieldType fieldType, const MYSQL_FIELD& field, std::string_view text, TVariant& out);

}  // namespace drivers::mysql
