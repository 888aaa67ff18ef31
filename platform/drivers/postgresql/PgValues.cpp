/*
 * Turns one PostgreSQL column value, received in the server's text format, into a TVariant
 * according to the column's field type. Integers, floats and booleans are parsed strictly, and
 * bytea is decoded from hex or through libpq's unescape. Dates and times go through the shared ISO
 * parsers, with timestamptz shifted from its offset to UTC. A case that cannot parse its text, or
 * that raises EConvertError, ends by storing the text unchanged.
 */
#include "PgValues.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "PgTypes.h"
#include "data/Calendar.h"
#include "data/Errors.h"
#include "data/TextScan.h"

namespace drivers::postgresql {

namespace {

// Succeeds only when from_chars consumes the whole text without error: "12abc", "" and values
// outside int64 all fail.
bool ParseInt64(std::string_view text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// bytea_output=hex ("\x0a1b..."), the default; the older escape format goes through
// libpq's own decoder.
bool DecodeBytea(const PgApi& api, std::string_view text, TBytes& out) {
    if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
        // The "\x" prefix and each byte take two characters, so an odd length cannot be whole
        // pairs: "\x0a1" fails, while "\x0a1b" gives two bytes.
        if (text.size() % 2 != 0) return false;
        out.data.resize((text.size() - 2) / 2);
        for (size_t i = 2, o = 0; i < text.size(); i += 2, ++o) {
            int high = textscan::HexDigitValue(text[i]), low = textscan::HexDigitValue(text[i + 1]);
            if (high < 0 || low < 0) return false;
            out.data[o] = static_cast<char>(high << 4 | low);
        }
        return true;
    }
    // PQunescapeBytea reads a NUL-terminated string, which a string_view does not promise, hence
    // the copy.
    std::string terminated(text);
    size_t length = 0;
    unsigned char* bytes = api.PQunescapeBytea(reinterpret_cast<const unsigned char*>(terminated.c_str()), &length);
    if (!bytes) return false;
    out.data.assign(reinterpret_cast<const char*>(bytes), length);
    api.PQfreemem(bytes);
    return true;
}

// "2024-02-29 13:45:07.123456+05:30" (the offset may carry seconds) as the UTC time.
TDateTime TimestamptzToUtc(std::string_view text) {
    size_t sign = text.find_last_of("+-");
    // The date and time before the offset take 19 characters ("2024-02-29 13:45:07"), so the last
    // sign must be at index 19 or later. A text without an offset only finds a date dash, and is
    // refused.
    if (sign == std::string_view::npos || sign < 19) throw EConvertError("no time zone offset");
    std::string_view offset = text.substr(sign + 1);
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && !offset.empty(); ++i) {
        auto [end, ec] = std::from_chars(offset.data(), offset.data() + offset.size(), parts[i]);
        if (ec != std::errc()) throw EConvertError("bad time zone offset");
        offset.remove_prefix(static_cast<size_t>(end - offset.data()));
        if (!offset.empty()) {
            if (offset.front() != ':') throw EConvertError("bad time zone offset");
            offset.remove_prefix(1);
        }
    }
    // The sign applies to the whole offset: "-03:30" gives -12600 seconds.
    int64_t offsetSeconds = (parts[0] * 3600 + parts[1] * 60 + parts[2]) * (text[sign] == '-' ? -1 : 1);
    TDateTime local = ParseIsoDateTime(text.substr(0, sign));
    if (offsetSeconds == 0) return local;

    // The offset is subtracted from seconds counted from the epoch day. For "2024-03-01
    // 02:00:00+05:30" this is 7200 - 19800 = -12600 seconds into 2024-03-01, which is 20:30:00 on
    // 2024-02-29.
    int64_t seconds = calendar::DaysFromCivil(local.date.year, local.date.month, local.date.day) * 86400 +
                      local.time.hour * 3600 + local.time.minute * 60 + local.time.second - offsetSeconds;
    // Floor division, so negative totals round down to the previous day: seconds = -1 gives days =
    // -1 and secondOfDay = 86399.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t secondOfDay = seconds - days * 86400;
    TDateTime utc;
    utc.date = calendar::CivilFromDays(days);
    // Shifting can leave the four-digit year range; the EConvertError then makes the caller keep
    // the text.
    if (utc.date.year < 1 || utc.date.year > 9999) throw EConvertError("timestamp out of range");
    utc.time = TTime{static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                     static_cast<int>(secondOfDay % 60), local.time.microsecond};
    return utc;
}

}  // namespace

void PgTextToVariant(const PgApi& api, TFieldType fieldType, Oid type, std::string_view text, TVariant& out) {
    try {
        switch (fieldType) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
            case ftAutoInc: {
                int64_t value;
                if (ParseInt64(text, value)) {
                    out = TVariant(value);
                    return;
                }
                break;
            }
            case ftBoolean:
                if (text == "t" || text == "f") {
                    out = TVariant(text == "t");
                    return;
                }
                break;
            case ftFloat: {
                double value;
                if (ParseDouble(text, value)) {
                    out = TVariant(value);
                    return;
                }
                break;
            }
            case ftFMTBcd: out.AssignDecimal(text); return;
            case ftBlob: {
                // Decoded into a buffer that lives as long as the thread, then copied into
                // the value's own: neither allocates once they have room.
                thread_local TBytes decoded;
                if (DecodeBytea(api, text, decoded)) {
                    out.AssignBytes(decoded.data);
                    return;
                }
                break;
            }
            case ftDate: out = TVariant(ParseIsoDate(text)); return;
            case ftTime: out = TVariant(ParseIsoTime(text)); return;
            case ftDateTime:
                // Both timestamp and timestamptz map to ftDateTime; only the Oid tells which texts
                // carry an offset to convert.
                out = TVariant(type == pgtype::kTimestamptz ? TimestamptzToUtc(text) : ParseIsoDateTime(text));
                return;
            default: break;
        }
    } catch (const EConvertError&) {
        // falls through to the text form
    }
    // Reached on a break from a failed parse, for field types without a case, and after a caught
    // EConvertError.
    out.AssignText(text);
}

}  // namespace drivers::postgresql
