#include "data/PackedRecord.h"

#include <cstdint>
#include <cstring>

#include "data/Errors.h"

namespace packedrecord {
namespace {

// Little-endian base-128 integers, zigzagged so that small negative numbers stay short.
void PutUnsigned(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

void PutSigned(std::string& out, int64_t value) {
    PutUnsigned(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

void PutBytes(std::string& out, const std::string& bytes) {
    PutUnsigned(out, bytes.size());
    out += bytes;
}

void PutTime(std::string& out, const TTime& time) {
    PutSigned(out, time.hour);
    PutSigned(out, time.minute);
    PutSigned(out, time.second);
    PutSigned(out, time.microsecond);
}

void PutDate(std::string& out, const TDate& date) {
    PutSigned(out, date.year);
    PutSigned(out, date.month);
    PutSigned(out, date.day);
}

void PutValue(std::string& out, const TVariant& value) {
    const TVarType type = value.Type();
    out += static_cast<char>(type);
    switch (type) {
    case TVarType::Null: break;
    case TVarType::Boolean: out += value.GetBoolean() ? '\1' : '\0'; break;
    case TVarType::Integer: PutSigned(out, value.GetInteger()); break;
    case TVarType::Float: {
        const double number = value.GetFloat();
        char bytes[sizeof number];
        std::memcpy(bytes, &number, sizeof number);
        out.append(bytes, sizeof bytes);
        break;
    }
    case TVarType::Decimal: PutBytes(out, value.GetDecimal().text); break;
    case TVarType::Text: PutBytes(out, value.GetText()); break;
    case TVarType::Date: PutDate(out, value.GetDate()); break;
    case TVarType::Time: PutTime(out, value.GetTime()); break;
    case TVarType::DateTime:
        PutDate(out, value.GetDateTime().date);
        PutTime(out, value.GetDateTime().time);
        break;
    case TVarType::Bytes: PutBytes(out, value.GetBytes().data); break;
    }
}

class Reader {
public:
    explicit Reader(const std::string& record) : at_(record.data()), end_(record.data() + record.size()) {}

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
        return static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
    }
    int Int() { return static_cast<int>(Signed()); }
    char Byte() {
        Need(1);
        return *at_++;
    }
    std::string Bytes() {
        const uint64_t size = Unsigned();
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
            TDate date = Date();
            return TDateTime{date, Time()};
        }
        case TVarType::Bytes: return TBytes{Bytes()};
        }
        throw EDatabaseError("A stored record is damaged: unknown value type");
    }

private:
    void Need(uint64_t size) const {
        if (size > static_cast<uint64_t>(end_ - at_)) throw EDatabaseError("A stored record is damaged: it ends early");
    }

    const char* at_;
    const char* end_;
};

}  // namespace

TPackedRecord Pack(const std::vector<TVariant>& values) {
    // Encoded into one reused buffer, then copied out at its exact size.
    thread_local std::string buffer;
    buffer.clear();
    PutUnsigned(buffer, values.size());
    for (const TVariant& value : values) PutValue(buffer, value);
    return TPackedRecord(buffer);
}

void Unpack(const TPackedRecord& record, std::vector<TVariant>& values) {
    Reader reader(record);
    const uint64_t count = reader.Unsigned();
    values.resize(static_cast<size_t>(count));
    for (TVariant& value : values) value = reader.Value();
}

size_t ValueCount(const TPackedRecord& record) { return static_cast<size_t>(Reader(record).Unsigned()); }

}  // namespace packedrecord
