#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// Calendar date, proleptic Gregorian.
struct TDate {
    int year = 1;
    int month = 1;
    int day = 1;
    friend bool operator==(const TDate&, const TDate&) = default;
};

// Time of day with its fraction of a second kept to the microsecond.
struct TTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    friend bool operator==(const TTime&, const TTime&) = default;
};

struct TDateTime {
    TDate date;
    TTime time;
    friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

// An exact decimal number carried as its canonical text ("-123.4500"): never a double,
// so no digit is lost between servers.
struct TDecimal {
    std::string text;
    friend bool operator==(const TDecimal&, const TDecimal&) = default;
};

// A byte sequence (blob, binary column); may hold NUL bytes.
struct TBytes {
    std::string data;
    friend bool operator==(const TBytes&, const TBytes&) = default;
};

enum class TVarType { Null, Boolean, Integer, Float, Decimal, Text, Date, Time, DateTime, Bytes };

// A field value. NULL is its own state, distinct from the empty text.
class TVariant {
public:
    TVariant() = default;
    TVariant(std::nullptr_t) {}
    TVariant(bool v) : value_(v) {}
    TVariant(int v) : value_(static_cast<int64_t>(v)) {}
    TVariant(int64_t v) : value_(v) {}
    TVariant(double v) : value_(v) {}
    TVariant(TDecimal v) : value_(std::move(v)) {}
    TVariant(std::string v) : value_(std::move(v)) {}
    TVariant(const char* v) : value_(std::string(v)) {}
    TVariant(TDate v) : value_(v) {}
    TVariant(TTime v) : value_(v) {}
    TVariant(TDateTime v) : value_(v) {}
    TVariant(TBytes v) : value_(std::move(v)) {}

    TVarType Type() const { return static_cast<TVarType>(value_.index()); }
    bool IsNull() const { return value_.index() == 0; }

    // Typed access without conversion; raise EConvertError when the type differs.
    bool GetBoolean() const;
    int64_t GetInteger() const;
    double GetFloat() const;
    const TDecimal& GetDecimal() const;
    const std::string& GetText() const;
    const TDate& GetDate() const;
    const TTime& GetTime() const;
    const TDateTime& GetDateTime() const;
    const TBytes& GetBytes() const;

    // The value as text: "" for NULL, "True"/"False", decimal digits, the shortest
    // text that reads back as the same double, ISO 8601 dates ("2024-02-29",
    // "13:45:07.123456", "2024-02-29 13:45:07.5"; no fraction when it is zero),
    // the bytes themselves for Bytes.
    std::string ToString() const;
    // ToString's text appended to `out`, without a string of its own: for code that writes
    // the text of every value of many rows into one buffer.
    void AppendString(std::string& out) const;

    // Conversions that raise EConvertError quoting the value when it cannot be
    // represented without loss ("'abc' is not a valid integer value", 2.5 as an
    // integer); NULL converts to no type but text. Texts may carry blanks around them.
    bool ToBoolean() const;
    int64_t ToInteger() const;
    double ToFloat() const;
    TDecimal ToDecimal() const;
    TDate ToDate() const;
    TTime ToTime() const;
    TDateTime ToDateTime() const;
    TBytes ToBytes() const;

    // The value replaced by a text, bytes or the decimal of a text (read as ParseDecimal
    // reads it, raising as it does), in the buffer the value already holds when it has that
    // type: a reader that fills the same row again and again then allocates nothing for it.
    void AssignText(std::string_view text);
    void AssignBytes(std::string_view bytes);
    void AssignDecimal(std::string_view text);

    friend bool operator==(const TVariant&, const TVariant&) = default;

private:
    std::variant<std::monostate, bool, int64_t, double, TDecimal, std::string, TDate, TTime, TDateTime, TBytes> value_;
};

// Parsing helpers shared by drivers: ISO 8601 texts as servers write them
// ("2024-02-29", "13:45:07.123456", "2024-02-29 13:45:07.123456" or with "T").
// Raise EConvertError on a malformed text.
TDate ParseIsoDate(std::string_view text);
TTime ParseIsoTime(std::string_view text);
TDateTime ParseIsoDateTime(std::string_view text);
std::string FormatIsoDate(const TDate& d);
std::string FormatIsoTime(const TTime& t);
std::string FormatIsoDateTime(const TDateTime& dt);
// The same texts written at `out`, which has room for kIsoTextRoom characters; the end of
// what was written. For code that formats a value for every row into a buffer it keeps.
inline constexpr size_t kIsoTextRoom = 128;
char* PutIsoDate(char* out, const TDate& d);
char* PutIsoTime(char* out, const TTime& t);
char* PutIsoDateTime(char* out, const TDateTime& dt);

// Canonical decimal text from a server's text ("+1.50" -> "1.50", ".5" -> "0.5");
// raises EConvertError when the text is not a decimal number.
TDecimal ParseDecimal(std::string_view text);
// Whether `text` is already what ParseDecimal makes of it ("-12.50", "0.5", "7"), so that a
// reader can keep it as it stands.
bool IsCanonicalDecimal(std::string_view text);
