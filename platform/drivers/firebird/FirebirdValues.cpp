#include "FirebirdValues.h"

#include <limits>
#include <string_view>

#include "data/Calendar.h"

namespace drivers::firebird {

namespace {

constexpr int64_t kTicksPerSecond = ISC_TIME_SECONDS_PRECISION;
constexpr int64_t kMicrosecondsPerTick = 1000000 / kTicksPerSecond;
// ISC_DATE counts days from 1858-11-17, which is this many days before 1970-01-01.
constexpr int64_t kEpochOffsetDays = 40587;

}  // namespace

TDate DecodeDate(ISC_DATE value) { return calendar::CivilFromDays(static_cast<int64_t>(value) - kEpochOffsetDays); }

ISC_DATE EncodeDate(const TDate& date) {
    return static_cast<ISC_DATE>(calendar::DaysFromCivil(date.year, date.month, date.day) + kEpochOffsetDays);
}

TTime DecodeTime(ISC_TIME value) {
    const int64_t ticks = value;
    const int64_t seconds = ticks / kTicksPerSecond;
    return TTime{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                 static_cast<int>(ticks % kTicksPerSecond * kMicrosecondsPerTick)};
}

ISC_TIME EncodeTime(const TTime& time) {
    const int64_t seconds = int64_t{time.hour} * 3600 + time.minute * 60 + time.second;
    return static_cast<ISC_TIME>(seconds * kTicksPerSecond + time.microsecond / kMicrosecondsPerTick);
}

std::string ScaledToText(int64_t value, int scale) {
    // The magnitude as unsigned, so the most negative value has one too.
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (scale < 0) {
        const size_t fraction = static_cast<size_t>(-scale);
        if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
        digits.insert(digits.size() - fraction, 1, '.');
    } else if (scale > 0 && magnitude != 0) {
        digits.append(static_cast<size_t>(scale), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

std::optional<int64_t> TextToScaled(const std::string& canonical, int scale) {
    // Read in place: every exact value a prepared INSERT sends passes through here.
    const std::string_view text(canonical);
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view number = text.substr(negative ? 1 : 0);
    const size_t point = number.find('.');
    const std::string_view integerDigits = number.substr(0, point);
    const std::string_view fractionDigits =
        point == std::string_view::npos ? std::string_view() : number.substr(point + 1);

    // The digits are the integer part, then `keep` fraction digits padded with zeros.
    const size_t keep = static_cast<size_t>(-scale);
    if (integerDigits.empty() && keep == 0) return std::nullopt;
    const bool roundUp = fractionDigits.size() > keep && fractionDigits[keep] >= '5';

    // Accumulated as a negative number: its range reaches the most negative value.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t result = 0;
    auto append = [&result](char c) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        if (result < (kMin + digit) / 10) return false;
        result = result * 10 - digit;
        return true;
    };
    for (char c : integerDigits)
        if (!append(c)) return std::nullopt;
    for (size_t i = 0; i < keep; ++i)
        if (!append(i < fractionDigits.size() ? fractionDigits[i] : '0')) return std::nullopt;
    if (roundUp) {
        if (result == kMin) return std::nullopt;
        --result;
    }
    if (negative) return result;
    if (result == kMin) return std::nullopt;
    return -result;
}

bool IsWellFormedUtf8(std::string_view text) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = byte(at);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range of the first of them
        // that keeps the character neither overlong, a surrogate nor beyond U+10FFFF.
        size_t continuations = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (text.size() - at <= continuations) return false;
        if (byte(at + 1) < low || byte(at + 1) > high) return false;
        for (size_t i = 2; i <= continuations; ++i)
            if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return false;
        at += continuations + 1;
    }
    return true;
}

}  // namespace drivers::firebird
