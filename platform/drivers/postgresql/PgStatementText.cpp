#include "PgStatementText.h"

#include "PostgreSqlDriver.h"

namespace drivers::postgresql {

namespace {

bool IsTagChar(char c) { return textscan::IsAsciiLetter(c) || textscan::IsAsciiDigit(c) || c == '_'; }

// A dollar-quoted string's opening tag ("$$" or "$name$") at `at`, or empty.
std::string DollarTag(const std::string& sql, size_t at) {
    size_t i = at + 1;
    if (i < sql.size() && textscan::IsAsciiDigit(sql[i])) return {};  // a parameter, $1
    while (i < sql.size() && IsTagChar(sql[i])) ++i;
    return i < sql.size() && sql[i] == '$' ? sql.substr(at, i - at + 1) : std::string();
}

// The scanner asks only where a word could start, so a "$" here is never inside a name.
size_t SkipQuotedText(const std::string& sql, size_t at) {
    const char c = sql[at];
    // E'...' takes backslash escapes; a plain string does only with
    // standard_conforming_strings off, so a backslash is read as an escape either way and
    // a misjudged quote errs towards "several statements"
    if (c == '\'') return SkipQuoted(sql, at, true);
    if (c == '"') return SkipQuoted(sql, at, false);
    if (c == '$') {
        const std::string tag = DollarTag(sql, at);
        if (!tag.empty()) {
            size_t end = sql.find(tag, at + tag.size());
            return end == std::string::npos ? end : end + tag.size();
        }
    }
    return at;
}

const SqlDialect kPostgreSql{SkipStandardCommentNested, SkipQuotedText, IsCommonWordChar, textscan::kDoubleQuotes,
                             "DEFAULT VALUES"};

}  // namespace

const SqlDialect& Dialect() { return kPostgreSql; }

bool HoldsOneStatement(const std::string& sql) { return drivers::HoldsOneStatement(sql, kPostgreSql); }

bool ReadsTableRows(const std::string& sql) {
    const std::string word = FirstWord(sql, kPostgreSql);
    return word == "SELECT" || word == "WITH" || word == "TABLE";
}

std::string QuotedIdentifier(const std::string& name) { return textscan::Quoted(name, kPostgreSql.names); }

}  // namespace drivers::postgresql
