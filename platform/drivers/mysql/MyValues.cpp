#include "MyValues.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "data/Errors.h"

namespace drivers::mysql {

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// BIT values come as their bytes, most significant first.
uint64_t BitValue(std::string_view bytes) {
    uint64_t value = 0;
    for (char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

}  // namespace

TVariant MyTextToVariant(TFieldType fieldType, const MYSQL_FIELD& field, std::string_view text) {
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
                    if (bits <= static_cast<uint64_t>(INT64_MAX)) return TVariant(static_cast<int64_t>(bits));
                    return TVariant(TDecimal{std::to_string(bits)});
                }
                int64_t value;
                if (ParseNumber(text, value)) return TVariant(value);
                uint64_t unsignedValue;
                if (ParseNumber(text, unsignedValue)) return TVariant(TDecimal{std::string(text)});
                break;
            }
            case ftBoolean:
                if (isBit) return TVariant(BitValue(text) != 0);
                if (text == "0") return TVariant(false);
                if (text == "1") return TVariant(true);
                break;
            case ftFloat: {
                double value;
                if (ParseNumber(text, value)) return TVariant(value);
                break;
            }
            case ftFMTBcd: return TVariant(ParseDecimal(std::string(text)));
            case ftBlob:
            case ftBytes:
            case ftVarBytes: return TVariant(TBytes{std::string(text)});
            case ftDate: return TVariant(ParseIsoDate(std::string(text)));
            case ftTime: return TVariant(ParseIsoTime(std::string(text)));
            case ftDateTime: return TVariant(ParseIsoDateTime(std::string(text)));
            default: break;
        }
    } catch (const EConvertError&) {
        // falls through to the text form
    }
    return TVariant(std::string(text));
}

}  // namespace drivers::mysql
