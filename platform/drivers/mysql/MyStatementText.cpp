/*
 * Describes how MySQL reads statement text: which comments to skip, and which quotes take
 * backslash escapes. It then uses that dialect to classify a statement by its first word, to find
 * the table an INSERT or REPLACE writes into, and to put literals in place of "?" markers. Every
 * helper scans through kMySql, so all of them skip the same comments and quoted text.
 */
#include "MyStatementText.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "MySqlDriver.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

namespace {

// "-- " starts a comment only with a blank (or the end) after the dashes.
bool IsDashComment(const std::string& sql, size_t at) {
    // For example, "-- x" and a text ending in "--" start a comment, but "--x" does not.
    return sql.compare(at, 2, "--") == 0 && (at + 2 == sql.size() || textscan::IsBlankOrControl(sql[at + 2]));
}

// A "/*!" comment is code the server runs, so it is not skipped over as a comment.
size_t SkipComment(const std::string& sql, size_t at) {
    // Returns `at` unchanged when no comment starts there, which tells the caller that nothing was
    // skipped.
    if (sql[at] == '#' || IsDashComment(sql, at)) return SkipLine(sql, at);
    if (sql.compare(at, 2, "/*") == 0 && sql.compare(at, 3, "/*!") != 0) return SkipBlockComment(sql, at, false);
    return at;
}

// Strings take backslash escapes (the server's default); names in backticks do not.
size_t SkipQuotedText(const std::string& sql, size_t at) {
    const char c = sql[at];
    // Double quotes delimit strings here, not names, so they take backslash escapes as single
    // quotes do.
    if (c != '\'' && c != '"' && c != '`') return at;
    return SkipQuoted(sql, at, c != '`');
}

const SqlDialect kMySql{SkipComment, SkipQuotedText, IsCommonWordChar, textscan::kBackquotes, "() VALUES ()"};

}  // namespace

const SqlDialect& Dialect() { return kMySql; }

bool StreamsItsRows(const std::string& sql) {
    // CALL is left out because a procedure may return several result sets.
    static const char* const kOneResult[] = {"SELECT", "WITH", "VALUES",   "TABLE",
                                             "SHOW",   "DESC", "DESCRIBE", "EXPLAIN"};
    const std::string word = FirstWord(sql, kMySql);
    // Both checks must pass: "SELECT 1; SELECT 2" starts with SELECT but holds two statements, so
    // it gives false.
    return std::find(std::begin(kOneResult), std::end(kOneResult), word) != std::end(kOneResult) &&
           HoldsOneStatement(sql);
}

bool HoldsOneStatement(const std::string& sql) { return drivers::HoldsOneStatement(sql, kMySql); }

// For example, "INSERT IGNORE INTO `db`.t (a) VALUES (1)" skips IGNORE and INTO and returns
// "`db`.t", with the text's backquotes kept.
std::string InsertedTable(const std::string& sql) {
    static constexpr std::string_view kBeforeTable[] = {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE", "INTO"};
    SqlScanner scanner(sql, kMySql);
    SqlToken token;
    if (!scanner.Next(token) || !(token.IsWord(sql, "INSERT") || token.IsWord(sql, "REPLACE"))) return {};
    auto isName = [&] {
        // A backquoted name counts only when its closing quote was found.
        return token.kind == SqlToken::Kind::Word ||
               (token.kind == SqlToken::Kind::Quoted && token.closed && sql[token.begin] == '`');
    };
    bool more = scanner.Next(token);
    // These modifiers are skipped in any order and any number.
    while (more && std::any_of(std::begin(kBeforeTable), std::end(kBeforeTable),
                               [&](std::string_view word) { return token.IsWord(sql, word); }))
        more = scanner.Next(token);
    if (!more || !isName()) return {};
    const size_t begin = token.begin;
    size_t end = token.end;
    // A dot must be followed by a second name; "INSERT INTO db. (a)" gives an empty result.
    if (scanner.Next(token) && token.Is(sql, '.')) {
        if (!scanner.Next(token) || !isName()) return {};
        end = token.end;
    }
    return sql.substr(begin, end - begin);
}

// Markers past `count` are still counted but not replaced, so the error reports the text's real
// number of markers. In "a = ? AND b = '?'", only the first "?" is a marker.
std::string WithLiterals(const std::string& sql, size_t count, const std::function<std::string(size_t)>& literal) {
    std::string text;
    text.reserve(sql.size());
    size_t copied = 0;
    size_t markers = 0;
    SqlScanner scanner(sql, kMySql);
    SqlToken token;
    while (scanner.Next(token)) {
        if (!token.Is(sql, '?')) continue;
        if (markers < count) {
            text.append(sql, copied, token.begin - copied);
            text += literal(markers);
            copied = token.end;
        }
        ++markers;
    }
    if (markers != count)
        throw DriverError("the statement takes " + std::to_string(markers) + " parameters, " + std::to_string(count) +
                          " were given");
    // Appends the text after the last replaced marker, or the whole text when there are no
    // markers.
    text.append(sql, copied, std::string::npos);
    return text;
}

}  // namespace drivers::mysql
