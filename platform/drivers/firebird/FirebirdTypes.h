#pragma once
#include <ibase.h>

#include <optional>
#include <string>

#include "drivers/Driver.h"

namespace drivers::firebird {

// Character set ids of text and text blobs as the server describes them.
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUtf8 = 4;

// The field type, size, precision and scale of a described result column: the one place
// that maps Firebird's types. A type this client cannot decode (newer servers' types) is
// switched to text, which the server converts it to, so its values still arrive. Raises
// DriverError for an ARRAY column, whose elements cannot be read as one value.
ColumnInfo DescribeColumn(XSQLVAR& var);

// The SQL type of a value of the described type, as a variable or an EXECUTE BLOCK input
// is declared (blobs carry their character set in `scale`). Nothing for a type this
// client cannot write out exactly: a character set it does not know the width of, a blob
// of a subtype of its own, ARRAY and the like.
std::optional<std::string> DeclaredType(short type, short subtype, short scale, short length);

}  // namespace drivers::firebird
