/*
 * Recognises the two special texts a column mapping may give in place of a source column, and
 * makes their values: the local date and time as text, or a random version-4 GUID. LocalNow splits
 * the system clock into the seconds that localtime converts, under a lock, and the microseconds
 * past them. DateTimeText drops the time part only when the time equals a default TTime. GUIDs
 * come from a 64-bit Mersenne Twister that each thread seeds once from random_device.
 */
#include "QdImportConstants.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

#include "data/TextScan.h"

namespace {

using textscan::LowerAscii;

TDateTime LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Whatever of `now` lies past the second held in `seconds`, kept as the microseconds of the
    // time.
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    std::tm local{};
    {
        // std::localtime hands out one shared buffer.
        static std::mutex guard;
        const std::lock_guard<std::mutex> lock(guard);
        local = *std::localtime(&seconds);
    }
    TDateTime value;
    // tm_year counts from 1900 and tm_mon from 0, hence the 1900 and 1 added here.
    value.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    value.time = {local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(sinceSecond).count())};
    return value;
}

std::mt19937_64& GuidEngine() {
    // thread_local gives each thread its own engine, so drawing needs no lock; the lambda seeds it
    // once per thread from eight random_device words.
    thread_local std::mt19937_64 engine = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

}  // namespace

TQdImportConstant ImportConstantOf(const std::string& sourceField) {
    const std::string lower = LowerAscii(sourceField);
    if (lower == "getdate()") return TQdImportConstant::CurrentDateTime;
    if (lower == "newid()") return TQdImportConstant::NewGuid;
    return TQdImportConstant::Literal;
}

std::string DateTimeText(const TDateTime& value) {
    char text[32];
    const TDate& d = value.date;
    const TTime& t = value.time;
    if (t == TTime{})
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                      t.second);
    return text;
}

std::string CurrentDateTimeText() { return DateTimeText(LocalNow()); }

std::string NewGuidText() {
    uint64_t high = GuidEngine()();
    uint64_t low = GuidEngine()();
    // Bits 12 to 15 of `high` become the first digit of the third group, which is then always 4.
    high = (high & ~uint64_t{0xF000}) | uint64_t{0x4000};          // version 4: random
    // The top two bits of `low` become 10, so the fourth group starts with 8, 9, A or B.
    low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);  // RFC 4122 variant
    char text[40];
    // `high` fills the first three groups (32, 16 and 16 bits) and `low` the last two (16 and 48
    // bits).
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}
