#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "data/TextScan.h"

// Reading statement texts as the servers do: one scanner for every driver that must
// tell where a statement ends, what kind it is or where its parameter markers are
// before sending it, each with its server's own rules for comments and quotes.
namespace drivers {

// What sets one server kind's SQL text apart. Each driver has one (its Dialect()); the
// readers look at the character at `at` and answer where the comment or quoted text
// starting there ends, `at` when none starts there, or npos when it is never closed.
struct SqlDialect {
    size_t (*skipComment)(const std::string& sql, size_t at);
    // Quoted texts are string literals and quoted names alike.
    size_t (*skipQuoted)(const std::string& sql, size_t at);
    // The characters of a bare word: keywords, names, parameter markers.
    bool (*isWordChar)(char c);
    // How the server quotes a name.
    textscan::QuoteStyle names;
    // What follows "INSERT INTO <table> " for a row of nothing but defaults; null where
    // the server has no such form.
    const char* defaultRow;
    // The quotes of a name holding the closing quote of `names`, where doubling it there
    // does not keep the name whole (SQLite's brackets); null where it does.
    const textscan::QuoteStyle* namesHoldingClose = nullptr;
};

// What every server takes in a bare word: ASCII letters and digits, "_", "$" and the
// bytes of characters beyond ASCII.
bool IsCommonWordChar(char c);

// The pieces dialects are made of. Past the quoted text that the quote character at
// `at` opens: a doubled quote stands for itself, and with `backslashes` a backslash
// hides the next character. npos when the quote is never closed.
size_t SkipQuoted(const std::string& sql, size_t at, bool backslashes);
// Past the closing mark of a quoted name opened at `at` by `style.open` (a "[" is closed
// by "]"; a doubled closing mark stands for itself). npos when never closed.
size_t SkipQuotedName(const std::string& sql, size_t at, textscan::QuoteStyle style);
// Past the end of the line at `at` (the text's end when there is no line break).
size_t SkipLine(const std::string& sql, size_t at);
// Past the "*/" that closes the block comment "/*" at `at`; with `nested`, inner "/*"
// open comments of their own. npos when never closed.
size_t SkipBlockComment(const std::string& sql, size_t at, bool nested);
// The comments of standard SQL: past a "--" line or a "/* */" block at `at`, or `at`
// itself when none starts there. The Nested form lets inner "/*" open comments of their
// own, as PostgreSQL and T-SQL read them.
size_t SkipStandardComment(const std::string& sql, size_t at);
size_t SkipStandardCommentNested(const std::string& sql, size_t at);

// One piece of a statement text: a bare word, a quoted text (its first character tells
// a string from a name), or any other single character.
struct SqlToken {
    enum class Kind { Word, Quoted, Symbol };
    Kind kind = Kind::Symbol;
    size_t begin = 0;
    size_t end = 0;
    // False for a quoted text that runs to the end of the statement without its closing mark.
    bool closed = true;

    std::string_view Text(const std::string& sql) const { return std::string_view(sql).substr(begin, end - begin); }
    bool Is(const std::string& sql, char symbol) const {
        return kind == Kind::Symbol && end == begin + 1 && sql[begin] == symbol;
    }
    // A word equal to `upperWord` regardless of ASCII letter case.
    bool IsWord(const std::string& sql, std::string_view upperWord) const {
        return kind == Kind::Word && textscan::EqualsIgnoreCase(Text(sql), upperWord);
    }
};

// The pieces of a statement text in order, blanks and comments passed over.
class SqlScanner {
public:
    SqlScanner(const std::string& sql, const SqlDialect& dialect) : sql_(sql), dialect_(dialect) {}

    // The next piece; false at the end of the text. A quoted text that is never closed
    // is the last piece, running to the end; a comment that is never closed ends the
    // text. Either makes Unclosed() true.
    bool Next(SqlToken& token);
    bool Unclosed() const { return unclosed_; }

private:
    const std::string& sql_;
    const SqlDialect& dialect_;
    size_t at_ = 0;
    bool unclosed_ = false;
};

// Whether `sql` holds at most one statement: no ';' outside quotes and comments is
// followed by anything but blanks, comments and more ';'. An unclosed quote or comment
// answers no, so that the server judges the text whole.
bool HoldsOneStatement(const std::string& sql, const SqlDialect& dialect);

// The statement's first word in capitals, past blanks, comments and opening parentheses;
// empty when the text starts otherwise.
std::string FirstWord(const std::string& sql, const SqlDialect& dialect);

}  // namespace drivers
