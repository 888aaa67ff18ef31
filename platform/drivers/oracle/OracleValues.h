#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/FieldType.h"
#include "data/Variant.h"

// Oracle values arrive as texts of the session's formats (see SessionSetupSql); these
// turn them into exact field values.
namespace drivers::oracle {

// A NUMBER's text as Oracle writes it (".5", "-1.25E+30", "1E-130") as a plain decimal
// ("0.5", "-1250000000000000000000000000000", "0.000...1"); none for a text that is not
// a number.
std::optional<std::string> PlainDecimal(std::string_view text);

// A NUMBER value typed to its column: int64 for ftLargeint and ftAutoInc, a double for
// ftFloat, otherwise TDecimal written with the column's `scale` digits after the point
// (none for an unbounded NUMBER). A text that does not fit comes back as it is.
TVariant DecodeOracleNumber(std::string_view text, TFieldType type, int scale);

// A DATE ("2024-02-29 13:45:07") or TIMESTAMP ("2024-02-29 13:45:07.123456789") text.
// Digits finer than a microsecond that are not zero, which TDateTime cannot hold, keep
// the value as text, and so does a text of another form.
TVariant DecodeOracleDateTime(std::string_view text);

}  // namespace drivers::oracle
