#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Small text helpers of the data classes; ASCII only, independent of the locale.
namespace textscan {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// Whole texts folded the same way. The C library's tolower and toupper follow the
// locale, which the desktop program sets from the user's environment: there they could
// fold bytes of UTF-8 text, which names and keywords must never see changed.
inline std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}
inline std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The value of one hexadecimal digit in either case; -1 for any other character.
inline int HexDigitValue(char c) {
    if (IsAsciiDigit(c)) return c - '0';
    const char lower = LowerAscii(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// How a name or a value is set off in SQL: between an opening and a closing mark, with
// every closing mark inside doubled, so that the server reads back exactly the text that
// was quoted. The four styles SQL uses: brackets, double quotes and backquotes for
// names, single quotes for string literals.
struct QuoteStyle {
    char open;
    char close;
};
inline constexpr QuoteStyle kBrackets{'[', ']'};
inline constexpr QuoteStyle kDoubleQuotes{'"', '"'};
inline constexpr QuoteStyle kBackquotes{'`', '`'};
inline constexpr QuoteStyle kSingleQuotes{'\'', '\''};

inline std::string Quoted(std::string_view text, QuoteStyle style) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += style.open;
    for (char c : text) {
        quoted += c;
        if (c == style.close) quoted += c;
    }
    quoted += style.close;
    return quoted;
}

// As Quoted, but between `instead` where the text holds the closing mark of `style`:
// for a kind whose `style` ends at that mark however it is doubled (SQLite's brackets).
inline std::string QuotedUnlessClosed(std::string_view text, QuoteStyle style, QuoteStyle instead) {
    return Quoted(text, text.find(style.close) == std::string_view::npos ? style : instead);
}

// The text between the marks of `quoted` (either mark may be missing: a text cut short
// keeps all it has), with each doubled closing mark taken as one.
inline std::string Unquoted(std::string_view quoted, QuoteStyle style) {
    if (!quoted.empty() && quoted.front() == style.open) quoted.remove_prefix(1);
    if (!quoted.empty() && quoted.back() == style.close) quoted.remove_suffix(1);
    std::string text;
    text.reserve(quoted.size());
    for (size_t i = 0; i < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == style.close && i + 1 < quoted.size() && quoted[i + 1] == style.close) ++i;
    }
    return text;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Otherwise alike only as the two cases of one letter, which differ in bit 0x20.
        const char lower = static_cast<char>(a[i] | 0x20);
        if ((a[i] ^ b[i]) != 0x20 || lower < 'a' || lower > 'z') return false;
    }
    return true;
}

// Hash and equality of names that differ only in ASCII letter case, for maps looked up
// with a name as given (no lowered copy per look-up). The hash reads eight bytes at a
// time with bit 0x20 set in each, which makes capitals and small letters alike (and a
// few signs, which only costs a rare collision).
struct HashIgnoreCase {
    size_t operator()(std::string_view s) const {
        constexpr uint64_t kCaseBits = 0x2020202020202020ull;
        constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        uint64_t hash = s.size() * kMultiplier;
        size_t at = 0;
        for (; at + 8 <= s.size(); at += 8) hash = Mix(hash, Load(s.data() + at, 8) | kCaseBits);
        if (at < s.size()) hash = Mix(hash, Load(s.data() + at, s.size() - at) | kCaseBits);
        return static_cast<size_t>(hash ^ (hash >> 32));
    }

private:
    static uint64_t Load(const char* bytes, size_t count) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, count);
        return word;
    }
    static uint64_t Mix(uint64_t hash, uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        return hash ^ (hash >> 29);
    }
};
struct EqualIgnoreCase {
    bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreCase(a, b); }
};

// <0, 0 or >0 as `a` sorts before, with or after `b` regardless of ASCII letter case.
// Letters compare as capitals, so "_" and the other signs between "Z" and "a" sort
// after every letter, as the classic case-insensitive text comparison does.
inline int CompareIgnoreCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(UpperAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(UpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A blank or a control character: what trimming removes.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) < 33; }

// Without the leading and trailing blanks and control characters (codes below 33).
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}
inline std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }

}  // namespace textscan
