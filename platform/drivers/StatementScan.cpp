#include "drivers/StatementScan.h"

#include <cctype>

namespace drivers {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

size_t SkipQuoted(const std::string& sql, size_t at, bool backslashes) {
    const char quote = sql[at];
    for (size_t i = at + 1; i < sql.size(); ++i) {
        if (backslashes && sql[i] == '\\') {
            ++i;
        } else if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return std::string::npos;
}

bool HoldsOneStatement(const std::string& sql, const SqlDialect& dialect) {
    bool statementEnded = false;
    for (size_t at = 0; at < sql.size();) {
        if (IsBlank(sql[at])) {
            ++at;
            continue;
        }
        const size_t afterComment = dialect.skipComment(sql, at);
        if (afterComment == std::string::npos) return false;
        if (afterComment != at) {
            at = afterComment;
            continue;
        }
        if (sql[at] == ';') {
            statementEnded = true;
            ++at;
            continue;
        }
        if (statementEnded) return false;
        const size_t afterQuote = dialect.skipQuoted(sql, at);
        if (afterQuote == std::string::npos) return false;
        at = afterQuote != at ? afterQuote : at + 1;
    }
    return true;
}

std::string FirstWord(const std::string& sql, const SqlDialect& dialect) {
    size_t at = 0;
    while (at < sql.size()) {
        const size_t afterComment = dialect.skipComment(sql, at);
        if (afterComment == std::string::npos) return {};
        if (afterComment != at)
            at = afterComment;
        else if (IsBlank(sql[at]) || sql[at] == '(')
            ++at;
        else
            break;
    }
    std::string word;
    while (at < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_'))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at++])));
    return word;
}

}  // namespace drivers
