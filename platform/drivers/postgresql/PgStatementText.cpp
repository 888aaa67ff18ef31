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

size_t SkipComment(const std::string& sql, size_t at) {
    const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
    if (sql[at] == '-' && next == '-') {
        size_t end = sql.find('\n', at);
        return end == std::string::npos ? sql.size() : end + 1;
    }
    if (sql[at] == '/' && next == '*') return SkipBlockComment(sql, at);
    return at;
}

size_t SkipQuotedText(const std::string& sql, size_t at) {
    const char c = sql[at];
    // E'...' takes backslash escapes; a plain string does only with
    // standard_conforming_strings off, so a backslash is read as an escape either way and
    // a misjudged quote errs towards "several statements"
    if (c == '\'') return SkipQuoted(sql, at, true);
    if (c == '"') return SkipQuoted(sql, at, false);
    if (c == '$' && (at == 0 || !IsIdentifierChar(sql[at - 1]))) {
        const std::string tag = DollarTag(sql, at);
        if (!tag.empty()) {
            size_t end = sql.find(tag, at + tag.size());
            return end == std::string::npos ? end : end + tag.size();
        }
    }
    return at;
}

const SqlDialect kPostgreSql{SkipComment, SkipQuotedText};

}  // namespace

bool HoldsOneStatement(const std::string& sql) { return drivers::HoldsOneStatement(sql, kPostgreSql); }

bool ReadsTableRows(const std::string& sql) {
    const std::string word = FirstWord(sql, kPostgreSql);
    return word == "SELECT" || word == "WITH" || word == "TABLE";
}

std::string QuotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace drivers::postgresql
