#pragma once
#include <ibase.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/Variant.h"

// Firebird's own encodings of dates, times and scaled integers, converted exactly.
namespace drivers::firebird {

TDate DecodeDate(ISC_DATE value);
ISC_DATE EncodeDate(const TDate& date);

// Firebird keeps times to 1/10000 s; finer fractions are cut off, as the server does.
TTime DecodeTime(ISC_TIME value);
ISC_TIME EncodeTime(const TTime& time);

// "-123.4500" for value -1234500 at scale -4: every digit, no double in between.
std::string ScaledToText(int64_t value, int scale);

// The integer that carries canonical decimal text `canonical` at `scale` (<= 0); excess
// fraction digits round half away from zero, as the server rounds literals. Nothing when
// the number is out of the 64-bit range or the text is not a plain decimal.
std::optional<int64_t> TextToScaled(const std::string& canonical, int scale);

// Whether `text` is UTF-8 as the server's UTF8 character set takes it: no overlong
// forms, no surrogates, nothing beyond U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace drivers::firebird
