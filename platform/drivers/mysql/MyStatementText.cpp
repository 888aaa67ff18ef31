#include "MyStatementText.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "drivers/StatementScan.h"

namespace drivers::mysql {

namespace {

size_t SkipLine(const std::string& sql, size_t at) {
    size_t end = sql.find('\n', at);
    return end == std::string::npos ? sql.size() : end + 1;
}

// "-- " starts a comment only with a blank (or the end) after the dashes.
bool IsDashComment(const std::string& sql, size_t at) {
    return sql.compare(at, 2, "--") == 0 &&
           (at + 2 == sql.size() || std::isspace(static_cast<unsigned char>(sql[at + 2])));
}

// The end of the comment at `at`, or `at` when none starts there. A "/*!" comment is
// code the server runs, so it is not skipped over as a comment.
size_t SkipComment(const std::string& sql, size_t at) {
    if (sql[at] == '#' || IsDashComment(sql, at)) return SkipLine(sql, at);
    if (sql.compare(at, 2, "/*") == 0 && sql.compare(at, 3, "/*!") != 0) {
        size_t end = sql.find("*/", at + 2);
        return end == std::string::npos ? std::string::npos : end + 2;
    }
    return at;
}

// The first word of the text, in capitals, past blanks, comments and opening parentheses.
std::string FirstWord(const std::string& sql) {
    size_t at = 0;
    while (at < sql.size()) {
        const size_t afterComment = SkipComment(sql, at);
        if (afterComment == std::string::npos) return {};
        if (afterComment != at) {
            at = afterComment;
        } else if (std::isspace(static_cast<unsigned char>(sql[at])) || sql[at] == '(') {
            ++at;
        } else {
            break;
        }
    }
    std::string word;
    while (at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at++])));
    return word;
}

}  // namespace

bool StreamsItsRows(const std::string& sql) {
    static const char* const kOneResult[] = {"SELECT", "WITH", "VALUES", "TABLE", "SHOW", "DESC", "DESCRIBE", "EXPLAIN"};
    const std::string word = FirstWord(sql);
    return std::find(std::begin(kOneResult), std::end(kOneResult), word) != std::end(kOneResult) &&
           HoldsOneStatement(sql);
}

bool HoldsOneStatement(const std::string& sql) {
    bool statementEnded = false;
    for (size_t at = 0; at < sql.size();) {
        const char c = sql[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        const size_t afterComment = SkipComment(sql, at);
        if (afterComment != at) {
            if (afterComment == std::string::npos) return false;  // unterminated: the server judges it whole
            at = afterComment;
            continue;
        }
        if (c == ';') {
            statementEnded = true;
            ++at;
            continue;
        }
        if (statementEnded) return false;
        if (c == '\'' || c == '"' || c == '`') {
            at = SkipQuoted(sql, at, sql[at] != '`');  // strings take backslash escapes (the server's default)
            if (at == std::string::npos) return false;
        } else {
            ++at;
        }
    }
    return true;
}

}  // namespace drivers::mysql
