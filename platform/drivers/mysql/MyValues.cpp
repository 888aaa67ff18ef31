/*
 * Turns one non-NULL value from the MySQL text protocol into a variant of the column's field type.
 * MyTextToVariant picks a parser by field type. Integers and booleans come from from_chars, or
 * from the raw bytes through BitValue for BIT columns. Floats come from from_chars, while
 * decimals, byte strings and ISO dates and times go straight into the variant. Any text that no
 * branch accepts, and any EConvertError raised inside the switch, ends in AssignText, so a value
 * that does not fit comes back as its text.
 */
#include "MyValues.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "data/Errors.h"

namespace drivers::mysql {

namespace {

// Succeeds only when from_chars consumes the whole text: "12" parses, but "12abc" fails because
// `end` stops at 'a'. An empty or out-of-range text fails with an error code. Callers read `out`
// only after true, since a partial parse may still have written it.
template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// BIT values come as their bytes, most significant first.
uint64_t BitValue(std::string_view bytes) {
    // Each byte is shifted in on the right: bytes 0x01 0x02 give 0x0102 = 258. An empty text gives
    // 0, and more than eight bytes would shift the first ones out.
    uint64_t value = 0;
    for (char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

}  // namespace

void MyTextToVariant(TFieldType fieldType, const MYSQL_FIELD& field, std::string_view text, TVariant& out) {
    // BIT columns arrive as raw bytes rather than digits, so they skip the decimal parsing below.
    const bool isBit = field.type == MYSQL_TYPE_BIT;
    try {
        switch (fieldType) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
            case ftAutoInc: {
                // Unsigned values beyond the signed 64-bit range stay numbers: exact
                // decimals, which a destination either holds or refuses.
                if (isBit) {
                    uint64_t bits = BitValue(text);
                    // A BIT(64) with the top bit set, such as all bytes 0xFF, is
                    // 18446744073709551615 and goes in as decimal text instead of wrapping
                    // negative.
                    if (bits <= static_cast<uint64_t>(INT64_MAX))
                        out = TVariant(static_cast<int64_t>(bits));
                    else
                        out.AssignDecimal(std::to_string(bits));
                    return;
                }
                int64_t value;
                // Signed parsing comes first, so negative values and every unsigned value up to
                // INT64_MAX stay plain integers.
                if (ParseNumber(text, value)) {
                    out = TVariant(value);
                    return;
                }
                uint64_t unsignedValue;
                // Reached only when the signed parse failed: "18446744073709551615" passes here
                // and is kept as its digits, while "abc" fails both and falls through to text.
                if (ParseNumber(text, unsignedValue)) {
                    out.AssignDecimal(text);
                    return;
                }
                break;
            }
            case ftBoolean:
                if (isBit) {
                    out = TVariant(BitValue(text) != 0);
                    return;
                }
                // Any other digit, such as 7 in a TINYINT(1), is not forced to true and falls
                // through to the text form.
                if (text == "0" || text == "1") {
                    out = TVariant(text == "1");
                    return;
                }
                break;
            case ftFloat: {
                double value;
                if (ParseNumber(text, value)) {
                    out = TVariant(value);
                    return;
                }
                break;
            }
            // The decimal text is stored as received, without being parsed, so no precision is
            // lost.
            case ftFMTBcd: out.AssignDecimal(text); return;
            case ftBlob:
            case ftBytes:
            case ftVarBytes: out.AssignBytes(text); return;
            case ftDate: out = TVariant(ParseIsoDate(text)); return;
            case ftTime: out = TVariant(ParseIsoTime(text)); return;
            case ftDateTime: out = TVariant(ParseIsoDateTime(text)); return;
            default: break;
        }
    } catch (const EConvertError&) {
        // falls through to the text form
    }
    out.AssignText(text);
}

}  // namespace drivers::mysql
