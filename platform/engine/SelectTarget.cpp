#include "engine/SelectTarget.h"

#include <cctype>
#include <vector>

namespace engine {

namespace {

enum class TokenKind { Word, QuotedName, Other };

struct Token {
    TokenKind kind;
    size_t begin;
    size_t end;
    int depth;  // parentheses open around the token
};

bool IsWordChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

// Index just past a quoted run opened at `pos` and closed by `close`, where a doubled
// closing character stands for itself. Unterminated runs end with the text.
size_t SkipQuoted(const std::string& sql, size_t pos, char close) {
    size_t i = pos + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

std::vector<Token> Tokenize(const std::string& sql) {
    std::vector<Token> tokens;
    int depth = 0;
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t eol = sql.find_first_of("\r\n", i);
            i = eol == std::string::npos ? sql.size() : eol;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t close = sql.find("*/", i + 2);
            i = close == std::string::npos ? sql.size() : close + 2;
        } else if (c == '[' || c == '"' || c == '`') {
            size_t end = SkipQuoted(sql, i, c == '[' ? ']' : c);
            tokens.push_back({TokenKind::QuotedName, i, end, depth});
            i = end;
        } else if (c == '\'') {
            size_t end = SkipQuoted(sql, i, '\'');
            tokens.push_back({TokenKind::Other, i, end, depth});
            i = end;
        } else if (IsWordChar(c)) {
            size_t end = i;
            while (end < sql.size() && IsWordChar(sql[end])) ++end;
            tokens.push_back({TokenKind::Word, i, end, depth});
            i = end;
        } else {
            if (c == ')' && depth > 0) --depth;
            tokens.push_back({TokenKind::Other, i, i + 1, depth});
            if (c == '(') ++depth;
            ++i;
        }
    }
    return tokens;
}

bool IsWord(const std::string& sql, const Token& token, const char* word) {
    if (token.kind != TokenKind::Word) return false;
    size_t length = token.end - token.begin;
    size_t i = 0;
    for (; i < length && word[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(sql[token.begin + i])) != word[i]) return false;
    return i == length && word[i] == '\0';
}

bool IsChar(const std::string& sql, const Token& token, char c) {
    return token.kind == TokenKind::Other && token.end - token.begin == 1 && sql[token.begin] == c;
}

bool IsName(const Token& token) { return token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName; }

// Anything after the table that brings in another table or result.
bool JoinsMore(const std::string& sql, const Token& token) {
    if (token.depth != 0) return false;
    if (IsChar(sql, token, ',')) return true;
    for (const char* word : {"JOIN", "UNION", "INTERSECT", "EXCEPT", "MINUS"})
        if (IsWord(sql, token, word)) return true;
    return false;
}

}  // namespace

std::string SingleTableOfSelect(const std::string& sql) {
    std::vector<Token> tokens = Tokenize(sql);
    if (tokens.empty() || !IsWord(sql, tokens[0], "SELECT")) return {};

    size_t from = 1;
    while (from < tokens.size() && !(tokens[from].depth == 0 && IsWord(sql, tokens[from], "FROM"))) ++from;
    size_t first = from + 1;
    if (first >= tokens.size() || !IsName(tokens[first])) return {};

    size_t last = first;
    auto dotFollows = [&](size_t i) { return i + 1 < tokens.size() && IsChar(sql, tokens[i + 1], '.'); };
    if (dotFollows(last)) {
        if (last + 2 >= tokens.size() || !IsName(tokens[last + 2])) return {};
        last += 2;
        if (dotFollows(last)) return {};  // database.schema.table
    }
    for (size_t i = last + 1; i < tokens.size(); ++i) {
        if (JoinsMore(sql, tokens[i])) return {};
        bool statementEnds = tokens[i].depth == 0 && IsChar(sql, tokens[i], ';');
        if (statementEnds && i + 1 < tokens.size()) return {};  // another statement follows
    }
    return sql.substr(tokens[first].begin, tokens[last].end - tokens[first].begin);
}

}  // namespace engine
