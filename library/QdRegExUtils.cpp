#include "QdRegExUtils.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string_view>

#include "data/StringList.h"

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

std::string EngineMessage(int errorCode) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(errorCode, buffer, sizeof buffer) < 0)
        return "regular expression error " + std::to_string(errorCode);
    return reinterpret_cast<const char*>(buffer);
}

// Length of a counted repeat "{n}", "{n,}" or "{n,m}" starting at `pos`, or 0 when the
// brace there is a literal.
std::size_t CountedRepeatLength(const std::string& pattern, std::size_t pos) {
    auto digitsFrom = [&pattern](std::size_t i) {
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
        return i;
    };
    std::size_t i = digitsFrom(pos + 1);
    if (i == pos + 1) return 0;
    if (i < pattern.size() && pattern[i] == ',') i = digitsFrom(i + 1);
    return i < pattern.size() && pattern[i] == '}' ? i + 1 - pos : 0;
}

// End of the character class opening at `pos` (just past its "]"), or the pattern's end.
std::size_t ClassEnd(const std::string& pattern, std::size_t pos) {
    std::size_t i = pos + 1;
    if (i < pattern.size() && pattern[i] == '^') ++i;
    if (i < pattern.size() && pattern[i] == ']') ++i;  // a "]" first in the class is a member
    while (i < pattern.size()) {
        if (pattern[i] == '\\') {
            i += 2;
        } else if (pattern.compare(i, 2, "[:") == 0 && pattern.find(":]", i + 2) != std::string::npos) {
            i = pattern.find(":]", i + 2) + 2;
        } else if (pattern[i] == ']') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return pattern.size();
}

// End of the escape sequence starting with the backslash at `pos`.
std::size_t EscapeEnd(const std::string& pattern, std::size_t pos) {
    if (pos + 1 >= pattern.size()) return pattern.size();
    const char kind = pattern[pos + 1];
    if (kind == 'Q') {
        const std::size_t end = pattern.find("\\E", pos + 2);
        return end == std::string::npos ? pattern.size() : end + 2;
    }
    const bool bracedArgument = std::string_view("xopPNgk").find(kind) != std::string_view::npos;
    if (bracedArgument && pos + 2 < pattern.size() && pattern[pos + 2] == '{') {
        const std::size_t close = pattern.find('}', pos + 3);
        return close == std::string::npos ? pattern.size() : close + 1;
    }
    return pos + 2;
}

// The dialect makes every quantifier lazy, those written lazy ("*?") included. Under
// PCRE2_UNGREEDY a "?" after a quantifier would make it greedy again, so those markers
// are dropped; escapes, character classes, group openers and comments pass unchanged.
std::string AllQuantifiersLazy(const std::string& pattern) {
    std::string result;
    result.reserve(pattern.size());
    std::size_t i = 0;
    auto copyUpTo = [&](std::size_t end) {
        result.append(pattern, i, end - i);
        i = end;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t repeat = 0;
        if (c == '*' || c == '+' || c == '?')
            repeat = 1;
        else if (c == '{')
            repeat = CountedRepeatLength(pattern, i);

        if (repeat > 0) {
            copyUpTo(i + repeat);
            if (i < pattern.size() && pattern[i] == '?')
                ++i;
            else if (i < pattern.size() && pattern[i] == '+')
                copyUpTo(i + 1);  // possessive
        } else if (c == '\\') {
            copyUpTo(EscapeEnd(pattern, i));
        } else if (c == '[') {
            copyUpTo(ClassEnd(pattern, i));
        } else if (c == '(' && pattern.compare(i, 3, "(?#") == 0) {
            const std::size_t close = pattern.find(')', i);
            copyUpTo(close == std::string::npos ? pattern.size() : close + 1);
        } else if (c == '(' && i + 1 < pattern.size() && (pattern[i + 1] == '?' || pattern[i + 1] == '*')) {
            copyUpTo(i + 2);  // "(?:", "(?=", "(*VERB": not quantifiers
        } else {
            copyUpTo(i + 1);
        }
    }
    return result;
}

CodePtr Compile(const std::string& expression) {
    // DOLLAR_ENDONLY keeps "$" from also matching before a final line break.
    const uint32_t options = PCRE2_UNGREEDY | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;  // of the rewritten pattern, so not shown
    const std::string pattern = AllQuantifiersLazy(expression);
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errorCode,
                               &errorOffset, nullptr));
    if (!code) throw ERegExprError("Invalid regular expression \"" + expression + "\": " + EngineMessage(errorCode));
    return code;
}

}  // namespace

void TQdRegExUtils::GetMatches(const std::string& text, const std::string& expression, TStringList*& list) {
    if (!list) list = new TStringList;
    list->Clear();

    const CodePtr code = Compile(expression);
    const MatchDataPtr matchData(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!matchData) throw ERegExprError("Out of memory for regular expression matching");

    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE start = 0;
    while (start <= text.size()) {
        const int rc = pcre2_match(code.get(), subject, text.size(), start, 0, matchData.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            // A match limit hit half-way: hand back no partial result.
            list->Clear();
            throw ERegExprError("Regular expression \"" + expression + "\" failed: " + EngineMessage(rc));
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
        const PCRE2_SIZE matchStart = ovector[0];
        const PCRE2_SIZE matchEnd = ovector[1];
        list->Add(text.substr(matchStart, matchEnd - matchStart));
        start = matchEnd > matchStart ? matchEnd : matchStart + 1;
    }
}
