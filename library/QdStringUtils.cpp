/*
 * Holds small string helpers used across the library: ASCII-only case folding and searching,
 * quoted splitting, integer checks, hex and GUID text for binary values, name quoting and alias
 * derivation. The blob helpers share one path: each BlobTo* function starts an empty string and
 * hands it to an Append* writer. AppendBlobText picks the GUID layout for exactly 16 bytes and
 * "0x" hex for any other size. The hex digit tables are built at compile time.
 */
#include "QdStringUtils.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "data/Field.h"
#include "data/StringList.h"
#include "data/TextScan.h"

namespace {

using textscan::IsAsciiDigit;
using textscan::IsAsciiLetter;
using textscan::LowerAscii;

// Value of `c` as a digit of `base`, or nothing.
std::optional<int> DigitValue(char c, int base) {
    const int value = textscan::HexDigitValue(c);
    // HexDigitValue's negative result means the character is not a digit at all; the check against
    // `base` then confines it, so "8" is rejected in base 8 and "2" in base 2.
    if (value < 0 || value >= base) return std::nullopt;
    return value;
}

bool IsBlank(const std::string& text) { return textscan::TrimBlanks(text).empty(); }

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two digits of every byte, so that a blob's text takes one lookup a byte.
struct HexPairs {
    char digits[256][2];
    // Filled at compile time: entry 0x3B holds '3','B', so every byte costs one table lookup and
    // no shifts.
    constexpr HexPairs() : digits{} {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = kHexDigits[b >> 4];
            digits[b][1] = kHexDigits[b & 0x0F];
        }
    }
};
constexpr HexPairs kHexPairs;

void AppendHexByte(std::string& out, unsigned char b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

}  // namespace

// ASCII case-insensitive substring search. `index` is overwritten at every hit, so it ends at the
// last matching entry. An empty `text` returns false without touching `index`.
bool FindTextInList(const std::vector<std::string>& list, const std::string& text, int& index) {
    if (text.empty()) return false;
    const std::string wanted = LowerAscii(text);
    bool found = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (LowerAscii(list[i]).find(wanted) != std::string::npos) {
            index = static_cast<int>(i);
            found = true;
        }
    }
    return found;
}

bool FindTextInList(const TStringList& list, const std::string& text, int& index) {
    return FindTextInList(list.Items(), text, index);
}

std::string RemoveChars(const std::string& text, const std::vector<char>& chars) {
    std::string result = text;
    for (char c : chars) result.erase(std::remove(result.begin(), result.end(), c), result.end());
    return result;
}

// Splits at `delimiter`, where a part starting with '"' runs to the next lone quote and a doubled
// quote inside it stands for one quote. Examples: "" gives no parts, "a," gives {"a", ""} and ",a"
// gives {"", "a"}. Only one delimiter is skipped before each part after the first.
TArrayOfString Explode(const std::string& text, char delimiter) {
    TArrayOfString parts;
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (n > 0) {
        if (!parts.empty() && pos < n && text[pos] == delimiter) ++pos;
        if (pos < n && text[pos] == '"') {
            std::string part;
            ++pos;
            while (pos < n) {
                if (text[pos] != '"') {
                    part += text[pos++];
                } else if (pos + 1 < n && text[pos + 1] == '"') {
                    part += '"';
                    pos += 2;
                } else {
                    ++pos;
                    break;
                }
            }
            parts.push_back(std::move(part));
        } else {
            // Reached also right after a final delimiter, giving the empty last part.
            const std::size_t end = std::min(text.find(delimiter, pos), n);
            parts.push_back(text.substr(pos, end - pos));
            pos = end;
        }
        if (pos >= n) break;
    }
    return parts;
}

bool IsInteger(const std::string& text) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < n && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos < n && (text[pos] == 'x' || text[pos] == 'X')) {
        base = 16;
        ++pos;
    } else if (pos + 1 < n && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    } else if (pos < n && text[pos] == '%') {
        base = 2;
        ++pos;
    } else if (pos < n && text[pos] == '&') {
        base = 8;
        ++pos;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is not an integer.
    if (pos >= n) return false;
    // The bounds are those of a 32-bit int, with one more allowed for negatives. "-2147483648"
    // passes and "2147483648" fails. Checking after every digit keeps value*base far inside
    // int64_t.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (; pos < n; ++pos) {
        const std::optional<int> digit = DigitValue(text[pos], base);
        if (!digit) return false;
        value = value * base + *digit;
        if (value > limit) return false;
    }
    return true;
}

bool ContainsChar(const std::string& text, char c) { return text.find(c) != std::string::npos; }

namespace {

void AppendHexText(std::string_view bytes, std::string& out) {
    // A copy's report holds the text of every blob it copied: written a piece at a time
    // on the stack and appended, so that the room it takes in `out` is written only once.
    out += "0x";
    // A piece of 128 bytes becomes 256 characters, which is exactly the size of `piece`. Empty
    // input still yields "0x".
    constexpr std::size_t kPieceBytes = 128;
    char piece[2 * kPieceBytes];
    for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
        const std::string_view part = bytes.substr(at, kPieceBytes);
        char* next = piece;
        for (char c : part) {
            const char* pair = kHexPairs.digits[static_cast<unsigned char>(c)];
            next[0] = pair[0];
            next[1] = pair[1];
            next += 2;
        }
        out.append(piece, next);
    }
}

void AppendGuidText(std::string_view bytes, std::string& out) {
    auto byteAt = [&bytes](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : static_cast<unsigned char>(0);
    };
    // The first three groups are stored little-endian, the last two as they stand.
    static const int order[] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
    // An entry of -1 writes a dash, so the result is always 36 characters. Bytes 00 01 … 0F give
    // "03020100-0504-0706-0809-0A0B0C0D0E0F". Positions past the end of a shorter input are read
    // as 00.
    for (int i : order) {
        if (i < 0)
            out += '-';
        else
            AppendHexByte(out, byteAt(static_cast<std::size_t>(i)));
    }
}

}  // namespace

std::string BlobToHexText(const std::string& bytes) {
    std::string result;
    AppendHexText(bytes, result);
    return result;
}

std::string BlobToGuidText(const std::string& bytes) {
    std::string result;
    result.reserve(36);
    AppendGuidText(bytes, result);
    return result;
}

std::string BlobToText(const std::string& bytes) {
    std::string result;
    AppendBlobText(bytes, result);
    return result;
}

void AppendBlobText(std::string_view bytes, std::string& out) {
    // The size alone chooses the form: 16 bytes is always written as a GUID, even if it is not
    // meant as one.
    if (bytes.size() == 16)
        AppendGuidText(bytes, out);
    else
        AppendHexText(bytes, out);
}

std::string BlobToGuidText(const TField& field) { return BlobToGuidText(field.AsBytes().data); }
std::string BlobToHexText(const TField& field) { return BlobToHexText(field.AsBytes().data); }
std::string BlobToText(const TField& field) { return BlobToText(field.AsBytes().data); }

std::string QuoteName(const std::string& name, int style) {
    // Style 0 uses brackets, 1 double quotes and 2 the name as it is; any other style gives an
    // empty string.
    switch (style) {
        case 0: return textscan::Quoted(name, textscan::kBrackets);
        case 1: return textscan::Quoted(name, textscan::kDoubleQuotes);
        case 2: return name;
        default: return {};
    }
}

bool IsUpperChar(char c) { return c >= 'A' && c <= 'Z'; }

std::string GetUpperLetters(const std::string& text) {
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), IsUpperChar);
    return result;
}

std::string ToValidIdentifier(const std::string& text) {
    if (text.empty()) return {};
    std::string source = text;
    // The digit is replaced before non-alphanumerics are dropped. For example, "1st row" becomes
    // "Nstrow", and underscores are dropped as well.
    if (IsAsciiDigit(source[0])) source[0] = 'N';
    std::string result;
    std::copy_if(source.begin(), source.end(), std::back_inserter(result),
                 [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
    return result;
}

std::string MakeAlias(const std::string& tableName) {
    if (IsBlank(tableName)) return {};
    // Takes the capitals in lower case: "OrderRows" gives "or".
    std::string alias = LowerAscii(GetUpperLetters(tableName));
    // Equal lengths mean every character was a capital, as in "ABC". The alias is then cut to its
    // first letter, "a".
    if (alias.size() == tableName.size()) alias = alias.substr(0, 1);
    // A name without capitals, such as "orders" or "1st", falls back to its first character, "o"
    // or "1".
    if (IsBlank(alias)) alias = tableName.substr(0, 1);
    return alias;
}
