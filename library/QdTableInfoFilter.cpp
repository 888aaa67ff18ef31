#include <vector>

#include "QdTableInfo.h"
#include "data/TextScan.h"

namespace {

using textscan::IsBlankOrControl;
using textscan::LowerAscii;

// Words separated by runs of blanks and control characters. A word that begins with a
// double quotation mark runs to its closing mark (two marks in a row stand for one) and
// is taken without the marks; whatever follows the closing mark starts the next word.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        if (IsBlankOrControl(text[at])) {
            ++at;
            continue;
        }
        std::string word;
        if (text[at] == '"') {
            for (++at; at < text.size(); ++at) {
                if (text[at] != '"') {
                    word += text[at];
                } else if (at + 1 < text.size() && text[at + 1] == '"') {
                    word += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        } else {
            while (at < text.size() && !IsBlankOrControl(text[at])) word += text[at++];
        }
        words.push_back(word);
    }
    return words;
}

// The words after the first word "where"; none when there is no such word.
std::vector<std::string> WordsAfterWhere(const std::string& filterSql) {
    std::vector<std::string> words = SplitWords(filterSql);
    for (size_t i = 0; i < words.size(); ++i)
        if (LowerAscii(words[i]) == "where") return {words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end()};
    return {};
}

}  // namespace

std::string TQdTableInfo::Filter() const {
    std::string filter;
    for (const std::string& word : WordsAfterWhere(FilterSQL)) filter += " " + word;
    return filter;
}

std::string TQdTableInfo::FilterWithAlias() const {
    std::string filter;
    for (const std::string& word : WordsAfterWhere(FilterSQL)) {
        const std::string lower = LowerAscii(word);
        const bool isConnective = lower == "and" || lower == "or";
        filter += " " + (isConnective ? word : TableAlias + "." + word);
    }
    return filter;
}
