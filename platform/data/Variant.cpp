/*
 * Reads, converts and formats the values a TVariant holds. The Get methods return the held value
 * only when it already has the asked type and throw EConvertError otherwise. The To methods
 * convert between types, parsing texts through the helpers here, and throw EConvertError quoting
 * the offending text when they cannot. The later parts read and write ISO dates, times and
 * date-times digit by digit, and check decimal texts and bring them to one canonical form.
 */
#include "data/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "data/Errors.h"
#include "data/TextScan.h"

namespace {

// Names used only in the conversion error messages below.
const char* TypeName(TVarType type) {
    switch (type) {
        case TVarType::Null: return "NULL";
        case TVarType::Boolean: return "Boolean";
        case TVarType::Integer: return "Integer";
        case TVarType::Float: return "Float";
        case TVarType::Decimal: return "Decimal";
        case TVarType::Text: return "Text";
        case TVarType::Date: return "Date";
        case TVarType::Time: return "Time";
        case TVarType::DateTime: return "DateTime";
        case TVarType::Bytes: return "Bytes";
    }
    return "?";
}

[[noreturn]] void WrongType(TVarType held, TVarType wanted) {
    throw EConvertError(std::string("Value of type ") + TypeName(held) + " read as " + TypeName(wanted));
}

// The message quotes the value as ToString writes it; NULL gets its own wording.
[[noreturn]] void NotConvertible(const TVariant& v, const char* target) {
    if (v.IsNull()) throw EConvertError(std::string("NULL cannot be converted to ") + target);
    throw EConvertError(std::string("A ") + TypeName(v.Type()) + " value '" + v.ToString() +
                        "' cannot be converted to " + target);
}

[[noreturn]] void Invalid(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

// std::to_chars with no format writes the shortest text that reads back as the same double, which
// may be in exponent form such as 1e+20; ParseDecimal accepts that.
std::string FormatDouble(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

// Integral decimal text ("-12", "12.000") to int64, false when out of range or fractional.
bool DecimalToInteger(const std::string& text, int64_t& out) {
    // "12.000" gives 12 and "12.5" gives false. A fraction is allowed only if all its digits are
    // 0, and the rest must be a whole int64 for from_chars.
    std::string_view s = text;
    size_t point = s.find('.');
    if (point != std::string_view::npos) {
        for (char c : s.substr(point + 1))
            if (c != '0') return false;
        s = s.substr(0, point);
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// A whole text that is one number, blanks around it and a leading "+" allowed.
template <typename Number>
bool ParseNumber(std::string_view s, Number& out) {
    // from_chars rejects blanks and a leading "+", so both are removed first. "+-5" stays
    // rejected, since from_chars would take the "-5" left over.
    s = textscan::TrimBlanks(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseInteger(std::string_view s, int64_t& out) { return ParseNumber(s, out); }
bool ParseFloat(std::string_view s, double& out) { return ParseNumber(s, out); }

bool ParseBoolean(std::string_view s, bool& out) {
    s = textscan::TrimBlanks(s);
    // Whole words only, compared without ASCII case: "Yes" and " T " are true, while "y" is
    // rejected.
    static constexpr std::string_view kTrue[] = {"true", "t", "yes", "1"};
    static constexpr std::string_view kFalse[] = {"false", "f", "no", "0"};
    for (auto word : kTrue)
        if (textscan::EqualsIgnoreCase(s, word)) return out = true, true;
    for (auto word : kFalse)
        if (textscan::EqualsIgnoreCase(s, word)) return out = false, true;
    return false;
}

// Zero when no digit 1 to 9 appears, so "0", "0.00" and "-0.0" all count as zero.
bool IsZeroDecimal(const std::string& text) {
    for (char c : text)
        if (c >= '1' && c <= '9') return false;
    return true;
}

}  // namespace

// No conversion: a value of any other type, NULL included, throws EConvertError through WrongType.
bool TVariant::GetBoolean() const {
    if (auto* v = std::get_if<bool>(&value_)) return *v;
    WrongType(Type(), TVarType::Boolean);
}
int64_t TVariant::GetInteger() const {
    if (auto* v = std::get_if<int64_t>(&value_)) return *v;
    WrongType(Type(), TVarType::Integer);
}
double TVariant::GetFloat() const {
    if (auto* v = std::get_if<double>(&value_)) return *v;
    WrongType(Type(), TVarType::Float);
}
const TDecimal& TVariant::GetDecimal() const {
    if (auto* v = std::get_if<TDecimal>(&value_)) return *v;
    WrongType(Type(), TVarType::Decimal);
}
const std::string& TVariant::GetText() const {
    if (auto* v = std::get_if<std::string>(&value_)) return *v;
    WrongType(Type(), TVarType::Text);
}
const TDate& TVariant::GetDate() const {
    if (auto* v = std::get_if<TDate>(&value_)) return *v;
    WrongType(Type(), TVarType::Date);
}
const TTime& TVariant::GetTime() const {
    if (auto* v = std::get_if<TTime>(&value_)) return *v;
    WrongType(Type(), TVarType::Time);
}
const TDateTime& TVariant::GetDateTime() const {
    if (auto* v = std::get_if<TDateTime>(&value_)) return *v;
    WrongType(Type(), TVarType::DateTime);
}
const TBytes& TVariant::GetBytes() const {
    if (auto* v = std::get_if<TBytes>(&value_)) return *v;
    WrongType(Type(), TVarType::Bytes);
}

// When text is already held, the string's own assign is used instead of replacing the alternative.
void TVariant::AssignText(std::string_view text) {
    if (auto* held = std::get_if<std::string>(&value_))
        held->assign(text);
    else
        value_.emplace<std::string>(text);
}

void TVariant::AssignBytes(std::string_view bytes) {
    if (auto* held = std::get_if<TBytes>(&value_))
        held->data.assign(bytes);
    else
        value_.emplace<TBytes>(TBytes{std::string(bytes)});
}

// A canonical text is stored as given. Any other goes through ParseDecimal, which normalizes it or
// throws EConvertError before this changes.
void TVariant::AssignDecimal(std::string_view text) {
    if (!IsCanonicalDecimal(text))
        *this = TVariant(ParseDecimal(text));
    else if (auto* held = std::get_if<TDecimal>(&value_))
        held->text.assign(text);
    else
        value_.emplace<TDecimal>(TDecimal{std::string(text)});
}

std::string TVariant::ToString() const {
    std::string text;
    AppendString(text);
    return text;
}

// NULL appends nothing, so it reads as an empty text; bytes are appended as they are.
void TVariant::AppendString(std::string& out) const {
    char buffer[kIsoTextRoom];
    switch (Type()) {
        case TVarType::Null: return;
        case TVarType::Boolean: out += GetBoolean() ? "True" : "False"; return;
        case TVarType::Integer:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, GetInteger()).ptr);
            return;
        case TVarType::Float: out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, GetFloat()).ptr); return;
        case TVarType::Decimal: out += GetDecimal().text; return;
        case TVarType::Text: out += GetText(); return;
        case TVarType::Date: out.append(buffer, PutIsoDate(buffer, GetDate())); return;
        case TVarType::Time: out.append(buffer, PutIsoTime(buffer, GetTime())); return;
        case TVarType::DateTime: out.append(buffer, PutIsoDateTime(buffer, GetDateTime())); return;
        case TVarType::Bytes: out += GetBytes().data; return;
    }
}

// Text must be one of ParseBoolean's words; a date, time, bytes or NULL throws.
bool TVariant::ToBoolean() const {
    switch (Type()) {
        case TVarType::Boolean: return GetBoolean();
        case TVarType::Integer: return GetInteger() != 0;
        case TVarType::Float: return GetFloat() != 0.0;
        case TVarType::Decimal: return !IsZeroDecimal(GetDecimal().text);
        case TVarType::Text: {
            bool b;
            if (!ParseBoolean(GetText(), b)) Invalid(GetText(), "boolean value");
            return b;
        }
        default: NotConvertible(*this, "a boolean");
    }
}

int64_t TVariant::ToInteger() const {
    switch (Type()) {
        case TVarType::Boolean: return GetBoolean() ? 1 : 0;
        case TVarType::Integer: return GetInteger();
        case TVarType::Float: {
            // Only whole numbers inside the int64 range: 2^63 itself is representable as a
            // double but not as an int64, hence the strict upper bound.
            double d = GetFloat();
            if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                return static_cast<int64_t>(d);
            // 3.0 gives 3, while 2.5, NaN or 1e19 end here with the float's text in the message.
            Invalid(ToString(), "integer value");
        }
        case TVarType::Decimal: {
            int64_t i;
            // "42.00" converts to 42, while "42.5" throws.
            if (!DecimalToInteger(GetDecimal().text, i)) Invalid(GetDecimal().text, "integer value");
            return i;
        }
        case TVarType::Text: {
            int64_t i;
            // Blanks around the number and a leading "+" are allowed, but "4.0" is not an integer
            // text.
            if (!ParseInteger(GetText(), i)) Invalid(GetText(), "integer value");
            return i;
        }
        default: NotConvertible(*this, "an integer");
    }
}

double TVariant::ToFloat() const {
    switch (Type()) {
        case TVarType::Boolean: return GetBoolean() ? 1.0 : 0.0;
        case TVarType::Integer: return static_cast<double>(GetInteger());
        case TVarType::Float: return GetFloat();
        case TVarType::Decimal: {
            double d;
            if (!ParseFloat(GetDecimal().text, d)) Invalid(GetDecimal().text, "floating point value");
            return d;
        }
        case TVarType::Text: {
            double d;
            if (!ParseFloat(GetText(), d)) Invalid(GetText(), "floating point value");
            return d;
        }
        default: NotConvertible(*this, "a floating point number");
    }
}

TDecimal TVariant::ToDecimal() const {
    switch (Type()) {
        case TVarType::Boolean: return TDecimal{GetBoolean() ? "1" : "0"};
        // std::to_string of an int64 has no leading zeros and a sign only when negative, which is
        // already the canonical form.
        case TVarType::Integer: return TDecimal{std::to_string(GetInteger())};
        case TVarType::Float: {
            // Infinity and NaN have no decimal form. A finite double goes through its shortest
            // text, so 0.1 becomes "0.1" and 1e20 becomes twenty-one digits.
            if (!std::isfinite(GetFloat())) Invalid(ToString(), "decimal value");
            return ParseDecimal(FormatDouble(GetFloat()));
        }
        case TVarType::Decimal: return GetDecimal();
        case TVarType::Text: return ParseDecimal(GetText());
        default: NotConvertible(*this, "a decimal");
    }
}

TDate TVariant::ToDate() const {
    switch (Type()) {
        case TVarType::Date: return GetDate();
        case TVarType::DateTime: return GetDateTime().date;
        case TVarType::Text: {
            const std::string& text = GetText();
            // "YYYY-MM-DD" is ten characters, so a longer text must be a date and time; its time
            // is checked too and then dropped.
            if (textscan::TrimBlanks(text).size() > 10) return ParseIsoDateTime(text).date;
            return ParseIsoDate(text);
        }
        default: NotConvertible(*this, "a date");
    }
}

TTime TVariant::ToTime() const {
    switch (Type()) {
        case TVarType::Time: return GetTime();
        case TVarType::DateTime: return GetDateTime().time;
        case TVarType::Text: {
            const std::string& text = GetText();
            std::string_view trimmed = textscan::TrimBlanks(text);
            // A date and time text has its date first ("2024-02-29 ..."); a time has ":" at 2.
            if (trimmed.size() > 2 && trimmed[2] != ':') return ParseIsoDateTime(text).time;
            // A text of at most two characters also lands here and is rejected as a time.
            return ParseIsoTime(text);
        }
        default: NotConvertible(*this, "a time");
    }
}

TDateTime TVariant::ToDateTime() const {
    switch (Type()) {
        case TVarType::Date: return TDateTime{GetDate(), TTime{}};
        case TVarType::DateTime: return GetDateTime();
        case TVarType::Text: return ParseIsoDateTime(GetText());
        default: NotConvertible(*this, "a date and time");
    }
}

// Every type but NULL converts: bytes as held, anything else as its ToString text, so the integer
// 12 gives the bytes "12".
TBytes TVariant::ToBytes() const {
    switch (Type()) {
        case TVarType::Null: NotConvertible(*this, "bytes");
        case TVarType::Bytes: return GetBytes();
        default: return TBytes{ToString()};
    }
}

// ---- dates and times ----

namespace {

// Gregorian rule: 2000 and 2024 are leap years, while 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, and ScanDate checks the month before calling this.
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads exactly `width` digits at `pos`.
bool ReadDigits(std::string_view s, size_t& pos, size_t width, int& out) {
    // On any failure pos and out are left as they were.
    if (pos + width > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < width; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += width;
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

bool ScanDate(std::string_view s, size_t& pos, TDate& d) {
    // The && chain stops at the first failure, so DaysInMonth is reached only with a month already
    // known to be 1 to 12. Year 0000 and "2023-02-29" are rejected.
    return ReadDigits(s, pos, 4, d.year) && Expect(s, pos, '-') && ReadDigits(s, pos, 2, d.month) &&
           Expect(s, pos, '-') && ReadDigits(s, pos, 2, d.day) && d.year >= 1 && d.month >= 1 && d.month <= 12 &&
           d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

// "HH:MM:SS" with an optional fraction of 1 to 9 digits; digits past the microsecond
// are cut off rather than rounded, so a time never moves into the next second.
bool ScanTime(std::string_view s, size_t& pos, TTime& t) {
    if (!(ReadDigits(s, pos, 2, t.hour) && Expect(s, pos, ':') && ReadDigits(s, pos, 2, t.minute) &&
          Expect(s, pos, ':') && ReadDigits(s, pos, 2, t.second)))
        return false;
    // 24:00:00 is rejected, and so is a leap second such as 23:59:60.
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
    t.microsecond = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        size_t digits = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Only the first six digits count; the rest are read and dropped, so ".1234567" gives
            // 123456.
            if (digits < 6) t.microsecond = t.microsecond * 10 + (s[pos] - '0');
            ++digits;
            ++pos;
        }
        // A point without digits, or with more than nine, makes the time invalid.
        if (digits == 0 || digits > 9) return false;
        // Scales to microseconds: ".5", read as 5, becomes 500000.
        for (size_t i = digits; i < 6; ++i) t.microsecond *= 10;
    }
    return true;
}

// Writes `value` at `out` with zeros before it up to `Width` characters; the end.
// Dates and times are formatted for every value bound as text, so the texts are put
// together in a buffer rather than from temporary strings, and the usual values (within
// the width, not negative) digit by digit at their places.
template <int Width>
char* PutPadded(char* out, int value) {
    static_assert(Width > 0 && Width < 10);
    constexpr int kLimit = [] {
        int limit = 1;
        for (int i = 0; i < Width; ++i) limit *= 10;
        return limit;
    }();
    // Fast path: 7 at width 2 fills "07" from the right.
    if (value >= 0 && value < kLimit) {
        for (int i = Width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
        return out + Width;
    }
    // Other values go through to_chars and are padded to the width without being cut, so year
    // 12345 at width 4 is written whole.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto length = end - digits; length < Width; ++length) *out++ = '0';
    return std::copy(static_cast<const char*>(digits), end, out);
}

}  // namespace

TDate ParseIsoDate(std::string_view text) {
    std::string_view s = textscan::TrimBlanks(text);
    size_t pos = 0;
    TDate d;
    // The whole trimmed text must be the date, while the message quotes the text as given.
    if (!ScanDate(s, pos, d) || pos != s.size()) Invalid(text, "date");
    return d;
}

TTime ParseIsoTime(std::string_view text) {
    std::string_view s = textscan::TrimBlanks(text);
    size_t pos = 0;
    TTime t;
    if (!ScanTime(s, pos, t) || pos != s.size()) Invalid(text, "time");
    return t;
}

TDateTime ParseIsoDateTime(std::string_view text) {
    std::string_view s = textscan::TrimBlanks(text);
    size_t pos = 0;
    TDateTime dt;
    bool ok = ScanDate(s, pos, dt.date);
    // A date alone is accepted, with the time left as constructed. Otherwise a space or "T" must
    // separate date and time and nothing may follow, so a zone suffix such as "Z" is rejected.
    if (ok && pos < s.size()) ok = (s[pos] == ' ' || s[pos] == 'T') && ScanTime(s, ++pos, dt.time);
    if (!ok || pos != s.size()) Invalid(text, "date and time");
    return dt;
}

char* PutIsoDate(char* out, const TDate& d) {
    out = PutPadded<4>(out, d.year);
    *out++ = '-';
    out = PutPadded<2>(out, d.month);
    *out++ = '-';
    return PutPadded<2>(out, d.day);
}

char* PutIsoTime(char* out, const TTime& t) {
    out = PutPadded<2>(out, t.hour);
    *out++ = ':';
    out = PutPadded<2>(out, t.minute);
    *out++ = ':';
    out = PutPadded<2>(out, t.second);
    // A zero fraction is left out. Otherwise six digits are written and trailing zeros dropped, so
    // 500000 gives ".5" and 120 gives ".00012".
    if (t.microsecond != 0) {
        *out++ = '.';
        out = PutPadded<6>(out, t.microsecond);
        while (out[-1] == '0') --out;  // the fraction has a digit other than 0
    }
    return out;
}

char* PutIsoDateTime(char* out, const TDateTime& dt) {
    // Always a space between date and time, which ParseIsoDateTime reads back.
    out = PutIsoDate(out, dt.date);
    *out++ = ' ';
    return PutIsoTime(out, dt.time);
}

std::string FormatIsoDate(const TDate& d) {
    char buffer[kIsoTextRoom];
    return std::string(buffer, PutIsoDate(buffer, d));
}

std::string FormatIsoTime(const TTime& t) {
    char buffer[kIsoTextRoom];
    return std::string(buffer, PutIsoTime(buffer, t));
}

std::string FormatIsoDateTime(const TDateTime& dt) {
    char buffer[kIsoTextRoom];
    return std::string(buffer, PutIsoDateTime(buffer, dt));
}

// ---- decimals ----

// Optional "-" (never before a zero), an integer part without leading zeros, and a
// fraction of at least one digit when there is a point.
bool IsCanonicalDecimal(std::string_view text) {
    // "0.50" and "-1.5" are canonical, while "007", "1.", ".5", "+1", " 1" and "-0.0" are not.
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++pos;
    const size_t intStart = pos;
    while (pos < text.size() && textscan::IsAsciiDigit(text[pos])) ++pos;
    const size_t intDigits = pos - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
    // intDigits is at least one here, so the first digit can be read; a leading 0 means the
    // integer part is exactly "0".
    bool nonZero = text[intStart] != '0';
    if (pos < text.size()) {
        if (text[pos] != '.') return false;
        const size_t fracStart = ++pos;
        for (; pos < text.size(); ++pos) {
            if (!textscan::IsAsciiDigit(text[pos])) return false;
            nonZero = nonZero || text[pos] != '0';
        }
        if (pos == fracStart) return false;
    }
    // A minus sign is canonical only before a nonzero value.
    return !negative || nonZero;
}

TDecimal ParseDecimal(std::string_view text) {
    // Servers mostly write decimals as they are kept: no need to take them apart.
    if (IsCanonicalDecimal(text)) return TDecimal{std::string(text)};
    std::string_view s = textscan::TrimBlanks(text);
    size_t pos = 0;
    bool negative = false;
    // A sign is allowed here, "+" included, unlike in the canonical form.
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';

    std::string digits;  // integer and fraction digits together
    size_t intDigits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') digits += s[pos++], ++intDigits;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') digits += s[pos++];
    }
    // A text with no digit at all, such as "", "-" or ".", is not a decimal.
    if (digits.empty()) Invalid(text, "decimal value");

    // An exponent moves the point; beyond a few thousand places the text is not a
    // value any server column holds.
    long exponent = 0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        bool expNegative = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) expNegative = s[pos++] == '-';
        size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            exponent = exponent * 10 + (s[pos++] - '0');
            // Exponents above 4096 in either direction are rejected as they are read, which also
            // keeps `exponent` small.
            if (exponent > 4096) Invalid(text, "decimal value");
        }
        // An "e" must be followed by at least one digit.
        if (pos == start) Invalid(text, "decimal value");
        if (expNegative) exponent = -exponent;
    }
    // Any other trailing character is rejected.
    if (pos != s.size()) Invalid(text, "decimal value");

    // Where the point lands among the digits. For "5e-3", point is 1-3 = -2, giving "0" and
    // fraction "005". For "12e2", point 4 is past the two digits, giving "1200". For "1.25e1",
    // point 2 gives "12" and "5".
    long point = static_cast<long>(intDigits) + exponent;  // digits before the point
    std::string intPart, fracPart;
    if (point <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<long>(digits.size())) {
        intPart = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<size_t>(point));
        fracPart = digits.substr(static_cast<size_t>(point));
    }
    // Leading zeros go, and an all-zero integer part becomes "0": "007.5" becomes "7.5".
    size_t firstSignificant = intPart.find_first_not_of('0');
    intPart = firstSignificant == std::string::npos ? "0" : intPart.substr(firstSignificant);

    std::string result = intPart;
    // Fraction digits are kept as written, trailing zeros included, so " 1.50 " gives "1.50".
    if (!fracPart.empty()) result += "." + fracPart;
    // A negative zero loses its sign, so "-0.00" gives "0.00", keeping the result canonical.
    if (negative && !IsZeroDecimal(result)) result.insert(0, "-");
    return TDecimal{result};
}
