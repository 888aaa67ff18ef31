/*
 * Decodes SQL Server values from DB-Library's structs and raw column bytes into exact field
 * values, and encodes decimals and dates back for parameters. Dates count days from 1900-01-01, so
 * DateFrom1900 and DateTimeAll both go through the calendar's day numbers with kDay1900 as origin;
 * times travel as 100 ns ticks split by TimeFromTicks. Where TTime would lose digits, DateText and
 * TimeText write the value out as text. Decimals pass as digit strings, through MagnitudeDigits
 * and ScaledDecimal one way and EncodeNumeric's byte arithmetic the other.
 */
#include "TdsValues.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/Calendar.h"

namespace drivers::freetds {

namespace {

enum { kUniqueIdentifier = 36 };

constexpr int64_t kTicksPerSecond = 10'000'000;  // datetime2 and time count 100 ns steps
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr int kLargestPrecision = 38;

const int64_t kDay1900 = calendar::DaysFromCivil(1900, 1, 1);

TDate DateFrom1900(int64_t days) { return calendar::CivilFromDays(kDay1900 + days); }

TTime TimeFromTicks(int64_t ticks) {
    const int64_t seconds = ticks / kTicksPerSecond;
    // TTime holds microseconds, so the seventh fraction digit is dropped: 1234567 ticks past the
    // second become 123456.
    return TTime{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                 static_cast<int>(ticks % kTicksPerSecond / 10)};
}

std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

std::string DateText(const TDate& d) {
    std::string year = std::to_string(d.year);
    // Years below 1000 are padded to four digits: year 7 is written "0007".
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day);
}

// "13:45:07.1234567" with `digits` digits of the fraction (none for 0).
std::string TimeText(int64_t ticks, int digits) {
    const TTime t = TimeFromTicks(ticks);
    std::string text = TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
    if (digits > 0) {
        std::string fraction = std::to_string(ticks % kTicksPerSecond);
        // The fraction is padded to seven digits, then cut without rounding: 50 ticks shown with
        // three digits give "0000050", then ".000".
        fraction.insert(0, 7 - fraction.size(), '0');
        text += "." + fraction.substr(0, static_cast<size_t>(digits));
    }
    return text;
}

// Bytes of DB-Library's numeric for `precision` digits: a sign byte and the smallest
// big-endian magnitude that holds 10^precision - 1.
int NumericBytes(int precision) {
    if (precision < 1) precision = 1;
    // For 38 digits: 38 × log2(10) ≈ 126.2 bits, so 16 bytes, plus the sign byte gives 17; the
    // result is capped at 33.
    const int bytes = 1 + static_cast<int>(std::ceil(precision * std::log2(10.0) / 8.0));
    return bytes < 33 ? bytes : 33;
}

// The decimal digits of a big-endian magnitude.
std::string MagnitudeDigits(std::vector<unsigned char> magnitude) {
    // Each pass divides the whole magnitude by 10 in place, most significant byte first, and
    // prepends the remainder; passes stop once the quotient is all zero. 256, bytes [1, 0], yields
    // 6, 5 and 2 in three passes. An empty magnitude gives "0".
    std::string digits;
    bool nonZero = true;
    while (nonZero) {
        nonZero = false;
        unsigned remainder = 0;
        for (unsigned char& byte : magnitude) {
            const unsigned current = remainder * 256 + byte;
            byte = static_cast<unsigned char>(current / 10);
            remainder = current % 10;
            if (byte) nonZero = true;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    return digits;
}

// `unscaled` with a point before its last `scale` digits and a sign.
TDecimal ScaledDecimal(bool negative, std::string unscaled, int scale) {
    if (scale > 0) {
        // Short digit strings are padded so one zero stays before the point: "5" with scale 4
        // becomes "00005", then "0.0005".
        if (unscaled.size() <= static_cast<size_t>(scale)) unscaled.insert(0, scale + 1 - unscaled.size(), '0');
        unscaled.insert(unscaled.size() - scale, ".");
    }
    // A value of only zeros drops its sign, so no "-0.0000" comes out.
    const bool zero = unscaled.find_first_not_of("0.") == std::string::npos;
    return TDecimal{(negative && !zero ? "-" : "") + unscaled};
}

TDecimal MoneyFromUnits(int64_t units) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 from overflowing.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    return ScaledDecimal(negative, std::to_string(magnitude), 4);
}

template <typename T>
std::optional<T> Read(const unsigned char* data, int length) {
    // Null data or fewer bytes than T gives no value; memcpy reads without relying on the buffer's
    // alignment.
    if (!data || length < static_cast<int>(sizeof(T))) return std::nullopt;
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

DBDATETIMEALL DateTimeAll(const TDate* date, const TTime* time) {
    DBDATETIMEALL value;
    // Zeroing leaves has_date and date at 0 when no date is given.
    std::memset(&value, 0, sizeof value);
    if (date) {
        value.date = static_cast<DBINT>(calendar::DaysFromCivil(date->year, date->month, date->day) - kDay1900);
        value.has_date = 1;
    }
    // datetime2 needs its time part even for a date: it is midnight then.
    value.has_time = 1;
    value.time_prec = 7;
    if (time) {
        // 13:45:07 and 500000 µs: (13*60+45)*60+7 = 49507 seconds times 10^7, plus 5,000,000
        // ticks.
        value.time = static_cast<DBUBIGINT>(((time->hour * 60LL + time->minute) * 60 + time->second) * kTicksPerSecond +
                                            time->microsecond * 10LL);
    }
    return value;
}

}  // namespace

TDateTime DecodeDateTime(const DBDATETIME& value) {
    // 300 ticks a second; the server rounds them to whole milliseconds when it shows them.
    const int64_t ticks = static_cast<uint32_t>(value.dttime);
    // Ticks are 1/300 s; times 10 over 3 gives milliseconds and the +1 rounds: 1 tick gives 3 ms,
    // 2 give 7, 3 give 10.
    const int64_t milliseconds = (ticks * 10 + 1) / 3;
    return TDateTime{DateFrom1900(value.dtdays), TimeFromTicks(milliseconds * 10'000)};
}

TDateTime DecodeDateTime4(const DBDATETIME4& value) {
    return TDateTime{DateFrom1900(value.days), TimeFromTicks(value.minutes * 60 * kTicksPerSecond)};
}

TVariant DecodeDateTimeAll(const DBDATETIMEALL& value, int type) {
    const int64_t ticks = static_cast<int64_t>(value.time);
    // A tick count not divisible by 10 has a digit below the microsecond.
    const bool finerThanMicroseconds = ticks % 10 != 0;
    switch (type) {
        // A date ignores the time part.
        case SYBMSDATE: return DateFrom1900(value.date);
        case SYBMSTIME:
            if (finerThanMicroseconds) return TimeText(ticks, 7);
            return TimeFromTicks(ticks);
        case SYBMSDATETIMEOFFSET: {
            // The server sends the instant in UTC with the offset; it shows local time.
            const int64_t local = value.date * kTicksPerDay + ticks + value.offset * 60LL * kTicksPerSecond;
            int64_t days = local / kTicksPerDay;
            int64_t rest = local % kTicksPerDay;
            // Division truncates toward zero, so a negative instant, before 1900, is moved back a
            // day with a positive rest: -1 tick becomes day -1, last tick.
            if (rest < 0) {
                rest += kTicksPerDay;
                --days;
            }
            const int offset = value.offset < 0 ? -value.offset : value.offset;
            // The offset is printed from its absolute value with its sign: -330 minutes becomes
            // "-05:30".
            return DateText(DateFrom1900(days)) + " " + TimeText(rest, value.time_prec) + " " +
                   (value.offset < 0 ? "-" : "+") + TwoDigits(offset / 60) + ":" + TwoDigits(offset % 60);
        }
        default:
            if (finerThanMicroseconds) return DateText(DateFrom1900(value.date)) + " " + TimeText(ticks, 7);
            return TDateTime{DateFrom1900(value.date), TimeFromTicks(ticks)};
    }
}

TDecimal DecodeNumeric(const DBNUMERIC& value) {
    const int bytes = NumericBytes(value.precision);
    // Byte 0 is the sign, nonzero for negative; bytes 1 to bytes-1 hold the big-endian magnitude
    // sized by the value's own precision.
    std::vector<unsigned char> magnitude(value.array + 1, value.array + bytes);
    return ScaledDecimal(value.array[0] != 0, MagnitudeDigits(std::move(magnitude)), value.scale);
}

TDecimal DecodeMoney(const DBMONEY& value) {
    // The two words are joined into one signed 64-bit count of ten-thousandths; mnylow's bits sit
    // below the high word unchanged.
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(value.mnyhigh)) << 32) | value.mnylow;
    return MoneyFromUnits(static_cast<int64_t>(bits));
}

TDecimal DecodeMoney4(const DBMONEY4& value) { return MoneyFromUnits(value.mny4); }

std::string FormatGuid(const unsigned char bytes[16]) {
    // The first three groups are integers in the machine's order, the rest plain bytes.
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    std::memcpy(&data1, bytes, 4);
    std::memcpy(&data2, bytes + 4, 2);
    std::memcpy(&data3, bytes + 6, 2);
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    auto put = [&](uint64_t value, int digits) {
        // Writes `digits` hex digits of `value`, most significant first.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += hex[(value >> shift) & 0xF];
    };
    put(data1, 8);
    text += '-';
    put(data2, 4);
    text += '-';
    put(data3, 4);
    text += '-';
    for (int i = 8; i < 16; ++i) {
        // The last eight bytes print in order, with a dash after the first two: groups of 4 and 12
        // digits.
        if (i == 10) text += '-';
        put(bytes[i], 2);
    }
    return text;
}

std::optional<TVariant> DecodeTdsValue(int type, const unsigned char* data, int length) {
    switch (type) {
        case SYBBIT:
        case SYBBITN:
            if (auto v = Read<DBBIT>(data, length)) return TVariant(*v != 0);
            return std::nullopt;
        case SYBINT1:
            if (auto v = Read<DBTINYINT>(data, length)) return TVariant(static_cast<int64_t>(*v));
            return std::nullopt;
        case SYBINT2:
            if (auto v = Read<DBSMALLINT>(data, length)) return TVariant(static_cast<int64_t>(*v));
            return std::nullopt;
        case SYBINT4:
            if (auto v = Read<DBINT>(data, length)) return TVariant(static_cast<int64_t>(*v));
            return std::nullopt;
        case SYBINT8:
            if (auto v = Read<DBBIGINT>(data, length)) return TVariant(static_cast<int64_t>(*v));
            return std::nullopt;
        case SYBREAL:
            if (auto v = Read<DBREAL>(data, length)) return TVariant(static_cast<double>(*v));
            return std::nullopt;
        case SYBFLT8:
            if (auto v = Read<DBFLT8>(data, length)) return TVariant(static_cast<double>(*v));
            return std::nullopt;
        case SYBMONEY:
            if (auto v = Read<DBMONEY>(data, length)) return TVariant(DecodeMoney(*v));
            return std::nullopt;
        case SYBMONEY4:
            if (auto v = Read<DBMONEY4>(data, length)) return TVariant(DecodeMoney4(*v));
            return std::nullopt;
        case SYBDECIMAL:
        case SYBNUMERIC:
            if (auto v = Read<DBNUMERIC>(data, length)) return TVariant(DecodeNumeric(*v));
            return std::nullopt;
        case SYBDATETIME:
            if (auto v = Read<DBDATETIME>(data, length)) return TVariant(DecodeDateTime(*v));
            return std::nullopt;
        case SYBDATETIME4:
            if (auto v = Read<DBDATETIME4>(data, length)) return TVariant(DecodeDateTime4(*v));
            return std::nullopt;
        case SYBMSDATE:
        case SYBMSTIME:
        case SYBMSDATETIME2:
        case SYBMSDATETIMEOFFSET:
            if (auto v = Read<DBDATETIMEALL>(data, length)) return DecodeDateTimeAll(*v, type);
            return std::nullopt;
        case kUniqueIdentifier:
            if (!data || length != 16) return std::nullopt;
            return TVariant(FormatGuid(data));
        case SYBCHAR:
        case SYBVARCHAR:
        case SYBTEXT:
        case SYBNTEXT:
        case SYBNVARCHAR:
            // Character bytes are taken as dbdata gave them, at the reported length, without
            // conversion.
            return TVariant(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
        case SYBBINARY:
        case SYBVARBINARY:
        case SYBIMAGE:
            return TVariant(TBytes{std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length))});
        default: return std::nullopt;
    }
}

std::optional<DBNUMERIC> EncodeNumeric(const TDecimal& value) {
    const std::string& text = value.text;
    const bool negative = !text.empty() && text[0] == '-';
    std::string digits;
    int scale = 0;
    bool afterPoint = false;
    // Only digits and the point count, so the sign is skipped; digits after the point give the
    // scale: "-1234.5600" gives "12345600" and scale 4.
    for (char c : text) {
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (afterPoint) ++scale;
        }
    }
    const size_t firstSignificant = digits.find_first_not_of('0');
    // Leading zeros are not counted toward the 38-digit limit, so "000.5" is accepted.
    const size_t significant = firstSignificant == std::string::npos ? 0 : digits.size() - firstSignificant;
    if (digits.empty() || scale > kLargestPrecision || significant > static_cast<size_t>(kLargestPrecision))
        return std::nullopt;

    DBNUMERIC numeric;
    std::memset(&numeric, 0, sizeof numeric);
    // Precision is always 38, so the magnitude fills array[1..16] whatever the value's size.
    numeric.precision = kLargestPrecision;
    numeric.scale = static_cast<unsigned char>(scale);
    const int bytes = NumericBytes(kLargestPrecision);
    // magnitude = magnitude * 10 + digit, big-endian in array[1 .. bytes-1]
    for (char c : digits) {
        unsigned carry = static_cast<unsigned>(c - '0');
        // Multiplies the magnitude by 10 and adds the digit, carrying from the last byte up: "12"
        // leaves 1, then 12, in array[16]. At most 38 significant digits stay below 2^128, so the
        // carry never leaves the array.
        for (int i = bytes - 1; i >= 1; --i) {
            const unsigned current = numeric.array[i] * 10u + carry;
            numeric.array[i] = static_cast<unsigned char>(current & 0xFF);
            carry = current >> 8;
        }
    }
    // A value of all zeros is sent as positive.
    numeric.array[0] = negative && significant > 0 ? 1 : 0;
    return numeric;
}

DBDATETIMEALL EncodeDateTime(const TDateTime& value) { return DateTimeAll(&value.date, &value.time); }

// Without a time part the value is midnight of that date.
DBDATETIMEALL EncodeDate(const TDate& value) { return DateTimeAll(&value, nullptr); }

// Without a date part, has_date stays 0.
DBDATETIMEALL EncodeTime(const TTime& value) { return DateTimeAll(nullptr, &value); }

}  // namespace drivers::freetds
