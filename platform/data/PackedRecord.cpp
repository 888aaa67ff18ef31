/*
 * Turns a record's values into one byte run and back: a count of values, then for each value a tag
 * byte naming its TVarType, followed by that type's payload. Counts and lengths are plain base-128
 * integers, and integers and date and time parts are zigzagged ones. Floats are the raw bytes of
 * the double, and texts, decimals and bytes are a length followed by their bytes. The Size
 * functions mirror the Put functions, so PackedSize can measure a record before PackInto fills
 * exactly that space. Reader walks the same layout back, bounds-checking each read and throwing
 * EDatabaseError on a record that is short or holds an unknown tag.
 */
#include "data/PackedRecord.h"

#include <cstdint>
#include <cstring>

#include "data/Errors.h"

namespace packedrecord {
namespace {

// Little-endian base-128 integers, zigzagged so that small negative numbers stay short.
// A record is measured first and then written into its exact space, so packing needs no
// growth checks and the space can be taken from wherever its records are kept.
uint64_t Zigzag(int64_t value) { return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63); }

// Seven bits per byte: 127 takes one byte and 128 takes two. 300 also takes two, since 300 >> 7 is
// 2, which is below 0x80.
size_t UnsignedSize(uint64_t value) {
    size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

size_t SignedSize(int64_t value) { return UnsignedSize(Zigzag(value)); }

size_t BytesSize(const std::string& bytes) { return UnsignedSize(bytes.size()) + bytes.size(); }

size_t DateSize(const TDate& date) { return SignedSize(date.year) + SignedSize(date.month) + SignedSize(date.day); }

size_t TimeSize(const TTime& time) {
    return SignedSize(time.hour) + SignedSize(time.minute) + SignedSize(time.second) + SignedSize(time.microsecond);
}

// Must match PutValue case for case (one tag byte plus the payload), or PackInto would write more
// or less than the space PackedSize measured.
size_t ValueSize(const TVariant& value) {
    switch (value.Type()) {
        case TVarType::Null: return 1;
        case TVarType::Boolean: return 2;
        case TVarType::Integer: return 1 + SignedSize(value.GetInteger());
        case TVarType::Float: return 1 + sizeof(double);
        case TVarType::Decimal: return 1 + BytesSize(value.GetDecimal().text);
        case TVarType::Text: return 1 + BytesSize(value.GetText());
        case TVarType::Date: return 1 + DateSize(value.GetDate());
        case TVarType::Time: return 1 + TimeSize(value.GetTime());
        case TVarType::DateTime: return 1 + DateSize(value.GetDateTime().date) + TimeSize(value.GetDateTime().time);
        case TVarType::Bytes: return 1 + BytesSize(value.GetBytes().data);
    }
    return 1;
}

// Low seven bits first, with 0x80 set on every byte but the last, so 300 is written as 0xAC then
// 0x02.
char* PutUnsigned(char* out, uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
    return out;
}

char* PutSigned(char* out, int64_t value) { return PutUnsigned(out, Zigzag(value)); }

char* PutBytes(char* out, const std::string& bytes) {
    out = PutUnsigned(out, bytes.size());
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

char* PutDate(char* out, const TDate& date) {
    out = PutSigned(out, date.year);
    out = PutSigned(out, date.month);
    return PutSigned(out, date.day);
}

char* PutTime(char* out, const TTime& time) {
    out = PutSigned(out, time.hour);
    out = PutSigned(out, time.minute);
    out = PutSigned(out, time.second);
    return PutSigned(out, time.microsecond);
}

char* PutValue(char* out, const TVariant& value) {
    const TVarType type = value.Type();
    *out++ = static_cast<char>(type);
    switch (type) {
        case TVarType::Null: return out;
        case TVarType::Boolean: *out++ = value.GetBoolean() ? '\1' : '\0'; return out;
        case TVarType::Integer: return PutSigned(out, value.GetInteger());
        case TVarType::Float: {
            const double number = value.GetFloat();
            // sizeof(double) bytes, in the machine's own representation rather than as a varint.
            std::memcpy(out, &number, sizeof number);
            return out + sizeof number;
        }
        case TVarType::Decimal: return PutBytes(out, value.GetDecimal().text);
        case TVarType::Text: return PutBytes(out, value.GetText());
        case TVarType::Date: return PutDate(out, value.GetDate());
        case TVarType::Time: return PutTime(out, value.GetTime());
        case TVarType::DateTime: return PutTime(PutDate(out, value.GetDateTime().date), value.GetDateTime().time);
        case TVarType::Bytes: return PutBytes(out, value.GetBytes().data);
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view record) : at_(record.data()), end_(record.data() + record.size()) {}

    // Reverses PutUnsigned: each byte adds its seven low bits at the next shift until a byte
    // without 0x80 ends the number. A record that ends first throws through Byte.
    uint64_t Unsigned() {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(Byte());
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
    }
    int64_t Signed() {
        const uint64_t zigzag = Unsigned();
        // Undoes the zigzag: 1 becomes -1, 2 becomes 1 and 3 becomes -2.
        return static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
    }
    int Int() { return static_cast<int>(Signed()); }
    char Byte() {
        Need(1);
        return *at_++;
    }
    std::string Bytes() {
        const uint64_t size = Unsigned();
        // Checked before the string is built, so a damaged length cannot read past the record.
        Need(size);
        std::string bytes(at_, static_cast<size_t>(size));
        at_ += size;
        return bytes;
    }
    double Float() {
        double number;
        Need(sizeof number);
        std::memcpy(&number, at_, sizeof number);
        at_ += sizeof number;
        return number;
    }
    TDate Date() {
        TDate date;
        date.year = Int();
        date.month = Int();
        date.day = Int();
        return date;
    }
    TTime Time() {
        TTime time;
        time.hour = Int();
        time.minute = Int();
        time.second = Int();
        time.microsecond = Int();
        return time;
    }

    TVariant Value() {
        switch (static_cast<TVarType>(Byte())) {
            case TVarType::Null: return {};
            case TVarType::Boolean: return Byte() != 0;
            case TVarType::Integer: return Signed();
            case TVarType::Float: return Float();
            case TVarType::Decimal: return TDecimal{Bytes()};
            case TVarType::Text: return Bytes();
            case TVarType::Date: return Date();
            case TVarType::Time: return Time();
            case TVarType::DateTime: {
                // The date is read into a local first so its bytes are taken before the time's,
                // the order PutValue wrote them in.
                TDate date = Date();
                return TDateTime{date, Time()};
            }
            case TVarType::Bytes: return TBytes{Bytes()};
        }
        // Reached for a tag byte outside the known types.
        throw EDatabaseError("A stored record is damaged: unknown value type");
    }

private:
    void Need(uint64_t size) const {
        // Compares the size against the bytes left, so a huge length from a damaged record is
        // caught without computing a pointer past the end.
        if (size > static_cast<uint64_t>(end_ - at_)) throw EDatabaseError("A stored record is damaged: it ends early");
    }

    const char* at_;
    const char* end_;
};

}  // namespace

// The count prefix plus each value's tag and payload.
size_t PackedSize(const std::vector<TVariant>& values) {
    size_t size = UnsignedSize(values.size());
    for (const TVariant& value : values) size += ValueSize(value);
    return size;
}

// `out` must have room for PackedSize(values) bytes; nothing is checked here.
void PackInto(const std::vector<TVariant>& values, char* out) {
    out = PutUnsigned(out, values.size());
    for (const TVariant& value : values) out = PutValue(out, value);
}

void Unpack(std::string_view record, std::vector<TVariant>& values) {
    Reader reader(record);
    const uint64_t count = reader.Unsigned();
    // Sized from the record's own count, then each slot is overwritten by the next decoded value.
    values.resize(static_cast<size_t>(count));
    for (TVariant& value : values) value = reader.Value();
}

// Only the leading count is decoded.
size_t ValueCount(std::string_view record) { return static_cast<size_t>(Reader(record).Unsigned()); }

}  // namespace packedrecord
