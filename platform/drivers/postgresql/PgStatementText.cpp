#include "PgStatementText.h"

#include <cctype>

#include "drivers/StatementScan.h"

namespace drivers::postgresql {

namespace {

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A dollar-quoted string's opening tag ("$$" or "$name$") at `at`, or empty.
std::string DollarTag(const std::string& sql, size_t at) {
    size_t i = at + 1;
    if (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) return {};  // a parameter, $1
    while (i < sql.size() && IsIdentifierChar(sql[i])) ++i;
    return i < sql.size() && sql[i] == '$' ? sql.substr(at, i - at + 1) : std::string();
}

size_t SkipBlockComment(const std::string& sql, size_t at) {
    int depth = 0;  // block comments nest
    for (size_t i = at; i + 1 < sql.size(); ++i) {
        if (sql[i] == '/' && sql[i + 1] == '*') {
            ++depth;
            ++i;
        } else if (sql[i] == '*' && sql[i + 1] == '/') {
            ++i;
            if (--depth == 0) return i + 1;
        }
    }
    return std::string::npos;
}

// Past the quoted text, comment or other single token starting at `at`.
size_t SkipToken(const std::string& sql, size_t at, bool& ended) {
    const char c = sql[at];
    const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
    ended = false;
    if (c == '\'') {
        // E'...' takes backslash escapes; a plain string does only with
        // standard_conforming_strings off, so a backslash is read as an escape either way
        // and a misjudged quote errs towards "several statements"
        return SkipQuoted(sql, at, true);
    }
    if (c == '"') return SkipQuoted(sql, at, false);
    if (c == '-' && next == '-') {
        size_t end = sql.find('\n', at);
        return end == std::string::npos ? sql.size() : end + 1;
    }
    if (c == '/' && next == '*') return SkipBlockComment(sql, at);
    if (c == '$' && (at == 0 || !IsIdentifierChar(sql[at - 1]))) {
        const std::string tag = DollarTag(sql, at);
        if (!tag.empty()) {
            size_t end = sql.find(tag, at + tag.size());
            return end == std::string::npos ? end : end + tag.size();
        }
    }
    if (c == ';') ended = true;
    return at + 1;
}

}  // namespace

bool HoldsOneStatement(const std::string& sql) {
    bool statementEnded = false;
    for (size_t at = 0; at < sql.size();) {
        const char c = sql[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        const bool comment = (c == '-' || c == '/') && at + 1 < sql.size() && sql[at + 1] == (c == '-' ? '-' : '*');
        if (statementEnded && !comment && c != ';') return false;
        bool ended = false;
        at = SkipToken(sql, at, ended);
        if (at == std::string::npos) return false;  // unterminated: let the server judge it whole
        statementEnded = statementEnded || ended;
    }
    return true;
}

bool ReadsTableRows(const std::string& sql) {
    size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
        if (std::isspace(static_cast<unsigned char>(c)) || c == '(') {
            ++at;
        } else if ((c == '-' && next == '-') || (c == '/' && next == '*')) {
            bool ended = false;
            at = SkipToken(sql, at, ended);
            if (at == std::string::npos) return false;
        } else {
            break;
        }
    }
    size_t end = at;
    while (end < sql.size() && IsIdentifierChar(sql[end])) ++end;
    std::string word;
    for (size_t i = at; i < end; ++i) word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
    return word == "SELECT" || word == "WITH" || word == "TABLE";
}

}  // namespace drivers::postgresql
