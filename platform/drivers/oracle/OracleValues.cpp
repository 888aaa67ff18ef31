/*
 * Turns the texts Oracle sends for NUMBER, DATE and TIMESTAMP values into typed field values.
 * PlainDecimal rewrites a number text, whether short or in exponent form, into a plain decimal.
 * DecodeOracleNumber parses that decimal by the column's field type into an int64, a double or a
 * TDecimal. DecodeOracleDateTime drops sub-microsecond digits only when they are zero, then parses
 * the rest. Both decoders hand back the original text whenever it cannot be parsed, so no value is
 * lost or rounded silently.
 */
#include "OracleValues.h"

#include <charconv>
#include <cstdlib>

#include "data/Errors.h"
#include "data/TextScan.h"

namespace drivers::oracle {

namespace {

// Strips every byte at or below a space, control characters included, from both ends. The unsigned
// cast keeps bytes above 127 from reading as negative and being trimmed.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// An empty view counts as all digits, so PlainDecimal accepts "5." and ".5", where one side of the
// point is empty.
bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!textscan::IsAsciiDigit(c)) return false;
    return true;
}

// `plain` with exactly `scale` digits after the point (only ever adding zeros).
std::string WithScale(std::string plain, int scale) {
    // Example: "1.5" with scale 3 has point 1 and fraction 1, so two zeros are appended, giving
    // "1.500". "7" with scale 2 gains a point and becomes "7.00". A scale of zero or less, or a
    // fraction already long enough, returns the text unchanged.
    const size_t point = plain.find('.');
    const size_t fraction = point == std::string::npos ? 0 : plain.size() - point - 1;
    if (scale <= 0 || fraction >= static_cast<size_t>(scale)) return plain;
    if (point == std::string::npos) plain += '.';
    plain.append(static_cast<size_t>(scale) - fraction, '0');
    return plain;
}

}  // namespace

std::optional<std::string> PlainDecimal(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int exponent = 0;
    const size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view exponentText = text.substr(e + 1);
        bool exponentNegative = false;
        if (!exponentText.empty() && (exponentText[0] == '+' || exponentText[0] == '-')) {
            exponentNegative = exponentText[0] == '-';
            exponentText.remove_prefix(1);
        }
        // Capping the exponent at four digits keeps atoi within int and bounds the zero padding
        // below at 9999 digits.
        if (exponentText.empty() || exponentText.size() > 4 || !AllDigits(exponentText)) return std::nullopt;
        exponent = std::atoi(std::string(exponentText).c_str()) * (exponentNegative ? -1 : 1);
        text = text.substr(0, e);
    }
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Rejects an empty text, a lone "." or "-", and any stray character. A single side of the
    // point may be empty.
    if ((whole.empty() && fraction.empty()) || !AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;

    // digits * 10^(exponent - fraction digits), written out in full
    std::string digits = std::string(whole) + std::string(fraction);
    // Example: "-1.25E+30" gives whole "1", digits "125" and exponent 30, so pointPosition is 31
    // and 28 zeros are appended. "1E-2" gives pointPosition -1, so two zeros are prepended: "001"
    // splits at 1 into "0" and "01", giving "0.01".
    int pointPosition = static_cast<int>(whole.size()) + exponent;  // digits before the point
    if (pointPosition <= 0) {
        digits.insert(0, static_cast<size_t>(1 - pointPosition), '0');
        pointPosition = 1;
    } else if (pointPosition > static_cast<int>(digits.size())) {
        digits.append(static_cast<size_t>(pointPosition) - digits.size(), '0');
    }
    std::string integerPart = digits.substr(0, static_cast<size_t>(pointPosition));
    std::string fractionPart = digits.substr(static_cast<size_t>(pointPosition));
    const size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    while (!fractionPart.empty() && fractionPart.back() == '0') fractionPart.pop_back();
    const bool zero = integerPart == "0" && fractionPart.empty();
    return std::string(negative && !zero ? "-" : "") + integerPart + (fractionPart.empty() ? "" : "." + fractionPart);
}

TVariant DecodeOracleNumber(std::string_view text, TFieldType type, int scale) {
    const std::optional<std::string> plain = PlainDecimal(text);
    // A text that is not a number comes back unchanged as a string.
    if (!plain) return std::string(text);
    if (type == ftLargeint || type == ftAutoInc || type == ftInteger || type == ftSmallint) {
        int64_t value = 0;
        const char* end = plain->data() + plain->size();
        const auto [ptr, ec] = std::from_chars(plain->data(), end, value);
        // from_chars must consume the whole text. A fraction such as "1.5", or a value beyond
        // int64, therefore falls through to an exact TDecimal.
        if (ec == std::errc() && ptr == end) return value;
        return TDecimal{*plain};
    }
    if (type == ftFloat) {
        // from_chars, not strtod: the C library reads "0.25" as 0 under a comma-decimal
        // locale, which the desktop program adopts from the user's environment.
        double value = 0;
        const char* end = plain->data() + plain->size();
        const auto [ptr, ec] = std::from_chars(plain->data(), end, value);
        if (ec == std::errc() && ptr == end) return value;
        return TDecimal{*plain};
    }
    // Every other field type gets a decimal padded to the column's scale; PlainDecimal has already
    // removed its trailing zeros.
    return TDecimal{WithScale(*plain, scale)};
}

TVariant DecodeOracleDateTime(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    std::string value(trimmed);
    const size_t point = value.find('.');
    // The text has more than six fraction digits. `finer` holds the digits after the sixth.
    if (point != std::string::npos && value.size() - point - 1 > 6) {
        const std::string finer = value.substr(point + 7);
        // ".123456000" is cut to ".123456". A text like ".123456789", or one whose tail is not all
        // digits, is returned as text.
        if (finer.find_first_not_of('0') != std::string::npos || !AllDigits(finer)) return std::string(trimmed);
        value.resize(point + 7);
    }
    try {
        // When ParseIsoDateTime raises EConvertError for a form it cannot read, the catch returns
        // the trimmed text instead.
        return ParseIsoDateTime(value);
    } catch (const EConvertError&) {
        return std::string(trimmed);
    }
}

}  // namespace drivers::oracle
