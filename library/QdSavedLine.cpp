/*
 * Writes and reads a connection's saved line: SavedLineText joins key/value pairs into
 * "key=value;" items and percent-encodes values only when some value holds ";". SavedLineItems
 * splits at every ";" and decodes only when the first item is the mark. Splitting an encoded line
 * at every ";" is sound because encoding leaves no ";" inside a value.
 */
#include "QdSavedLine.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/TextScan.h"

namespace {

constexpr const char* kEncodedMark = "aEncoded=1";

// "%" is included so that a literal "%" is not read back as the start of a code.
bool IsEncoded(char c) { return c == '%' || c == ';' || c == '='; }

std::string Encoded(const std::string& value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        if (IsEncoded(c)) {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 15];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string Decoded(const std::string& text) {
    std::string decoded;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // A "%" needs two hex digits after it: "%4" at the end of the text or "%G1" raises
        // EConvertError.
        const int high = i + 2 < text.size() ? textscan::HexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? textscan::HexDigitValue(text[i + 2]) : -1;
        if (low < 0) throw EConvertError("A saved connection holds a \"%\" that encodes no character");
        decoded += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return decoded;
}

std::vector<std::string> SplitAtSemicolons(const std::string& text) {
    std::vector<std::string> items;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type semicolon = text.find(';', start);
        if (semicolon == std::string::npos) {
            items.push_back(text.substr(start));
            return items;
        }
        items.push_back(text.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

}  // namespace

std::string SavedLineText(const TQdSavedItems& items) {
    const bool plain = std::none_of(items.begin(), items.end(),
                                    [](const auto& item) { return item.second.find(';') != std::string::npos; });
    // With no ";" in any value the line is unmarked and unencoded; keys are never encoded.
    std::string line = plain ? "" : std::string(kEncodedMark) + ";";
    for (const auto& [key, value] : items) line += key + "=" + (plain ? value : Encoded(value)) + ";";
    return line;
}

std::vector<std::string> SavedLineItems(const std::string& line) {
    // The split always yields at least one item, so front() exists even for an empty line, and a
    // final ";" leaves an empty last item.
    std::vector<std::string> items = SplitAtSemicolons(line);
    // Lines of versions before always begin with the kind's item, never with the mark.
    if (items.front() != kEncodedMark) return items;
    items.erase(items.begin());
    // Whole items are decoded: the separating "=" was never encoded, while a value's "=" became
    // "%3D", so the first "=" still splits key from value.
    for (std::string& item : items) item = Decoded(item);
    return items;
}
