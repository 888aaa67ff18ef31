/*
 * Finds the one table a plain SELECT reads by scanning its tokens, each with its parenthesis
 * depth, and defines a dialect that takes the name quotes of any server. Depth keeps FROM, commas,
 * joins and set operators inside subqueries or function calls from counting. SingleTableOfSelect
 * takes the name after the first top-level FROM, with at most one qualifier before it, and gives
 * up when anything after it brings in more rows or starts another statement.
 */
#include "engine/SelectTarget.h"

#include <vector>

namespace engine {

namespace {

struct Token {
    drivers::SqlToken piece;
    int depth;  // parentheses open around the token
};

// Quotes ', " and ` are skipped as quoted text and [ as a bracketed name; any other character
// returns `at` unchanged.
size_t SkipQuotedText(const std::string& sql, size_t at) {
    switch (sql[at]) {
        case '\'':
        case '"':
        case '`': return drivers::SkipQuoted(sql, at, false);
        case '[': return drivers::SkipQuotedName(sql, at, textscan::kBrackets);
        default: return at;
    }
}

// '#' joins the common word characters, so a name holding it scans as one word.
bool IsWordChar(char c) { return drivers::IsCommonWordChar(c) || c == '#'; }

std::vector<Token> Tokenize(const std::string& sql, const drivers::SqlDialect& dialect) {
    std::vector<Token> tokens;
    int depth = 0;
    drivers::SqlScanner scanner(sql, dialect);
    drivers::SqlToken piece;
    while (scanner.Next(piece)) {
        // A ')' takes the depth of the level it closes and an unmatched one stays at 0, so in
        // "COUNT(x)" both parentheses have depth 0 and "x" depth 1.
        if (piece.Is(sql, ')') && depth > 0) --depth;
        tokens.push_back({piece, depth});
        if (piece.Is(sql, '(')) ++depth;
    }
    return tokens;
}

// A bare word or a quoted name; a string literal is neither.
bool IsName(const std::string& sql, const Token& token) {
    return token.piece.kind == drivers::SqlToken::Kind::Word ||
           (token.piece.kind == drivers::SqlToken::Kind::Quoted && sql[token.piece.begin] != '\'');
}

// Anything after the table that brings in another table or result.
bool JoinsMore(const std::string& sql, const Token& token) {
    if (token.depth != 0) return false;
    if (token.piece.Is(sql, ',')) return true;
    for (const char* word : {"JOIN", "UNION", "INTERSECT", "EXCEPT", "MINUS"})
        if (token.piece.IsWord(sql, word)) return true;
    return false;
}

}  // namespace

const drivers::SqlDialect kAnySqlDialect{drivers::SkipStandardComment, SkipQuotedText, IsWordChar,
                                         textscan::kDoubleQuotes, "DEFAULT VALUES"};

std::string SingleTableOfSelect(const std::string& sql, const drivers::SqlDialect& dialect) {
    std::vector<Token> tokens = Tokenize(sql, dialect);
    if (tokens.empty() || !tokens[0].piece.IsWord(sql, "SELECT")) return {};

    size_t from = 1;
    while (from < tokens.size() && !(tokens[from].depth == 0 && tokens[from].piece.IsWord(sql, "FROM"))) ++from;
    size_t first = from + 1;
    if (first >= tokens.size() || !IsName(sql, tokens[first])) return {};

    size_t last = first;
    auto dotFollows = [&](size_t i) { return i + 1 < tokens.size() && tokens[i + 1].piece.Is(sql, '.'); };
    if (dotFollows(last)) {
        if (last + 2 >= tokens.size() || !IsName(sql, tokens[last + 2])) return {};
        last += 2;
        if (dotFollows(last)) return {};  // database.schema.table
    }
    for (size_t i = last + 1; i < tokens.size(); ++i) {
        if (JoinsMore(sql, tokens[i])) return {};
        bool statementEnds = tokens[i].depth == 0 && tokens[i].piece.Is(sql, ';');
        // A single trailing ';' is accepted; any token after it is another statement.
        if (statementEnds && i + 1 < tokens.size()) return {};  // another statement follows
    }
    // Cut from the text as written: "FROM dbo.[Orders] o" gives "dbo.[Orders]", the alias being a
    // later token that joins nothing.
    return sql.substr(tokens[first].piece.begin, tokens[last].piece.end - tokens[first].piece.begin);
}

}  // namespace engine
