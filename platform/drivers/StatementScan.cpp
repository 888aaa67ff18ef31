/*
 * Provides the scanning pieces that each server's SqlDialect is built from, and the scanner that
 * uses them. Each Skip function takes a position and returns the position just past the comment or
 * quoted text there, or npos when it is never closed. SqlScanner::Next tries the dialect's comment
 * reader, then its quote reader, then its word characters at each position. HoldsOneStatement and
 * FirstWord read a text through that scanner.
 */
#include "drivers/StatementScan.h"

namespace drivers {

bool IsCommonWordChar(char c) {
    return textscan::IsAsciiLetter(c) || textscan::IsAsciiDigit(c) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The character at `at` opens the quote. For example, in 'it''s' the doubled quote at 3 and 4 is
// passed over, and the close at 6 gives 7.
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

size_t SkipQuotedName(const std::string& sql, size_t at, textscan::QuoteStyle style) {
    for (size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != style.close) continue;
        if (i + 1 < sql.size() && sql[i + 1] == style.close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string::npos;
}

size_t SkipLine(const std::string& sql, size_t at) {
    const size_t end = sql.find('\n', at);
    return end == std::string::npos ? sql.size() : end + 1;
}

size_t SkipBlockComment(const std::string& sql, size_t at, bool nested) {
    int depth = 0;
    for (size_t i = at; i + 1 < sql.size(); ++i) {
        if (sql[i] == '/' && sql[i + 1] == '*' && (nested || depth == 0)) {
            ++depth;
            ++i;
        } else if (sql[i] == '*' && sql[i + 1] == '/') {
            ++i;
            if (--depth == 0) return i + 1;
        }
    }
    return std::string::npos;
}

namespace {

size_t SkipStandardComment(const std::string& sql, size_t at, bool nested) {
    if (sql.compare(at, 2, "--") == 0) return SkipLine(sql, at);
    if (sql.compare(at, 2, "/*") == 0) return SkipBlockComment(sql, at, nested);
    return at;
}

}  // namespace

size_t SkipStandardComment(const std::string& sql, size_t at) { return SkipStandardComment(sql, at, false); }

size_t SkipStandardCommentNested(const std::string& sql, size_t at) { return SkipStandardComment(sql, at, true); }

bool SqlScanner::Next(SqlToken& token) {
    while (at_ < sql_.size() && !unclosed_) {
        const size_t start = at_;
        if (textscan::IsBlankOrControl(sql_[start])) {
            ++at_;
            continue;
        }
        const size_t afterComment = dialect_.skipComment(sql_, start);
        if (afterComment == std::string::npos) {
            unclosed_ = true;
            return false;
        }
        if (afterComment != start) {
            at_ = afterComment;
            continue;
        }
        const size_t afterQuote = dialect_.skipQuoted(sql_, start);
        if (afterQuote != start) {
            // An unclosed quote still gives a token, running to the text's end. The loop condition
            // then ends the scan.
            unclosed_ = afterQuote == std::string::npos;
            at_ = unclosed_ ? sql_.size() : afterQuote;
            token = SqlToken{SqlToken::Kind::Quoted, start, at_, !unclosed_};
            return true;
        }
        if (dialect_.isWordChar(sql_[start])) {
            while (at_ < sql_.size() && dialect_.isWordChar(sql_[at_])) ++at_;
            token = SqlToken{SqlToken::Kind::Word, start, at_, true};
            return true;
        }
        // Any other character, such as a lone '-', becomes a one-character symbol.
        at_ = start + 1;
        token = SqlToken{SqlToken::Kind::Symbol, start, at_, true};
        return true;
    }
    return false;
}

bool HoldsOneStatement(const std::string& sql, const SqlDialect& dialect) {
    SqlScanner scanner(sql, dialect);
    SqlToken token;
    bool statementEnded = false;
    while (scanner.Next(token)) {
        // "SELECT 1;;" stays one statement because a further ';' is also a ';'. In "SELECT 1;
        // SELECT 2", the word after ';' answers false.
        if (token.Is(sql, ';'))
            statementEnded = true;
        else if (statementEnded)
            return false;
    }
    return !scanner.Unclosed();
}

std::string FirstWord(const std::string& sql, const SqlDialect& dialect) {
    SqlScanner scanner(sql, dialect);
    SqlToken token;
    while (scanner.Next(token)) {
        // "((SELECT ..." gives "SELECT". A quoted text or any other symbol first gives an empty
        // string.
        if (token.Is(sql, '(')) continue;
        return token.kind == SqlToken::Kind::Word ? textscan::UpperAscii(token.Text(sql)) : std::string();
    }
    return {};
}

}  // namespace drivers
