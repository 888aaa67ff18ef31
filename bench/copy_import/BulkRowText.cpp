/*
 * Writes one CopyRow as a tab-separated text line for either PostgreSQL COPY or MariaDB LOAD DATA.
 * AppendBulkLine writes the columns in a fixed order, with text through AppendEscaped, numbers
 * through to_chars and blobs as lowercase hex. The format changes only the blob prefix and the
 * boolean letters, and an empty optional becomes \N.
 */
#include "BulkRowText.h"

#include <charconv>

namespace {

// Each special byte becomes a two-character escape, so a value cannot break the tab and newline
// framing; "a<TAB>b" becomes a, backslash, t, b.
void AppendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;  // MariaDB's escape; PostgreSQL text holds no NUL
            default: out += c;
        }
    }
}

void AppendHex(std::string& out, const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : bytes) {
        // The byte is made unsigned so that bytes above 0x7F index the table correctly; 0xAB gives
        // "ab".
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
}

template <typename Number>
void AppendNumber(std::string& out, Number value) {
    char text[32];
    // Only the bytes up to the returned ptr are appended.
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

void AppendBulkLine(std::string& out, const CopyRow& row, BulkFormat format) {
    const bool copy = format == BulkFormat::PostgreSqlCopy;
    const auto separate = [&out] { out += '\t'; };
    const auto null = [&out] { out += "\\N"; };
    const auto text = [&](const std::optional<std::string>& value) { value ? AppendEscaped(out, *value) : null(); };

    AppendNumber(out, row.id);
    separate();
    row.qty ? AppendNumber(out, *row.qty) : null();
    separate();
    AppendNumber(out, row.big);
    separate();
    // price, bornText and alarmText are appended exactly as given, without escaping.
    out += row.price;
    separate();
    text(row.fine);
    separate();
    AppendNumber(out, row.ratio);
    separate();
    text(row.name);
    separate();
    text(row.notes);
    separate();
    if (!row.data) {
        null();
    } else {
        // This writes backslash, backslash, x, which COPY's text format reads as \x, the bytea hex
        // prefix. Byte 0x01 becomes \\x01 for COPY and plain 01 for MariaDB.
        if (copy) out += "\\\\x";
        AppendHex(out, *row.data);
    }
    separate();
    out += row.bornText;
    separate();
    out += row.alarmText;
    separate();
    // stamp only chooses between stampText and NULL.
    row.stamp ? void(out += row.stampText) : null();
    separate();
    out += copy ? (row.active ? "t" : "f") : (row.active ? "1" : "0");
    out += '\n';
}
