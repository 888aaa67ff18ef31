/*
 * Oracle's SQL text rules for the shared scanner, plus the driver's own SQL and connect text.
 * kOracle tells SqlScanner how comments, plain and q-quoted literals, and identifier characters
 * look. LeadingWords and ParameterCount both walk its tokens, so text inside literals, quoted
 * names and comments never counts as a word or a marker. The public functions build connect
 * strings and savepoint statements, drop a trailing ";" unless the text is PL/SQL, and find the
 * highest ":n" marker.
 */
#include "OracleSql.h"

#include <algorithm>
#include <vector>

#include "OracleDriver.h"
#include "data/TextScan.h"

namespace drivers::oracle {

namespace {

constexpr int kDefaultPort = 1521;

using textscan::Trimmed;

// "#" joins the common word characters, so a name such as "A#B" scans as one word.
bool IsIdentifierChar(char c) { return IsCommonWordChar(c) || c == '#'; }

// A letter first, then only letters, digits or "_". An empty name fails, and so does "A$B".
bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || !textscan::IsAsciiLetter(name[0])) return false;
    for (char c : name)
        if (!(textscan::IsAsciiLetter(c) || textscan::IsAsciiDigit(c) || c == '_')) return false;
    return true;
}

// The name is pasted into SQL text, so only names that pass this check reach it.
const std::string& CheckedSavepointName(const std::string& name) {
    if (!IsPlainIdentifier(name)) throw DriverError("invalid savepoint name \"" + name + "\"");
    return name;
}

// Bracket openers close with their partner; any other character closes itself, so q'!x!' ends at
// "!'".
char ClosingQuoteOf(char open) {
    switch (open) {
        case '[': return ']';
        case '{': return '}';
        case '(': return ')';
        case '<': return '>';
        default: return open;
    }
}

// q'[ ... ]' and its kin end at their closing character and a quote; other literals and
// quoted names at their quote.
size_t SkipQuotedText(const std::string& sql, size_t at) {
    const char c = sql[at];
    // Needs q, a quote and a delimiter character; the closing search starts after the delimiter.
    if ((c == 'q' || c == 'Q') && at + 2 < sql.size() && sql[at + 1] == '\'') {
        const char close = ClosingQuoteOf(sql[at + 2]);
        for (size_t end = at + 3; end + 1 < sql.size(); ++end)
            if (sql[end] == close && sql[end + 1] == '\'') return end + 2;
        // An unterminated q-literal gives npos.
        return std::string::npos;
    }
    if (c == '\'' || c == '"') return SkipQuoted(sql, at, false);
    // Returning `at` unchanged tells the scanner no quoted text starts here.
    return at;
}

const SqlDialect kOracle{SkipStandardComment, SkipQuotedText, IsIdentifierChar, textscan::kDoubleQuotes, nullptr};

// The first words of a statement, upper case, comments skipped.
std::vector<std::string> LeadingWords(const std::string& sql, size_t count) {
    std::vector<std::string> words;
    SqlScanner scanner(sql, kOracle);
    SqlToken token;
    // Stops at the first token that is not a word, so "(SELECT ..." yields no words.
    while (words.size() < count && scanner.Next(token) && token.kind == SqlToken::Kind::Word)
        words.push_back(textscan::UpperAscii(token.Text(sql)));
    return words;
}

bool IsPlSql(const std::string& sql) {
    // For example, "CREATE OR REPLACE EDITIONABLE PACKAGE" gives five words and is PL/SQL; "CREATE
    // TABLE" is not.
    const std::vector<std::string> words = LeadingWords(sql, 5);
    if (words.empty()) return false;
    if (words[0] == "BEGIN" || words[0] == "DECLARE") return true;
    if (words[0] != "CREATE") return false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "OR" || w == "REPLACE" || w == "EDITIONABLE" || w == "NONEDITIONABLE" || w == "EDITIONING") continue;
        return w == "PROCEDURE" || w == "FUNCTION" || w == "PACKAGE" || w == "TRIGGER" || w == "TYPE" ||
               w == "LIBRARY" || w == "JAVA";
    }
    return false;
}

}  // namespace

// For example, host "::1", port 0 and database "ORCL" give "//[::1]:1521/ORCL".
std::string ConnectString(const ConnectParams& params) {
    const std::string database = Trimmed(params.database);
    if (!database.empty() && database[0] == '(') return database;
    if (params.host.empty()) return database;
    std::string host = params.host;
    // An IPv6 address is bracketed so its colons are not taken for the port separator.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string text = "//" + host + ":" + std::to_string(params.port > 0 ? params.port : kDefaultPort);
    if (!database.empty()) text += "/" + database;
    return text;
}

const char* SessionSetupSql() {
    return "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS' "
           "NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF9' "
           "NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM' "
           "NLS_NUMERIC_CHARACTERS = '.,'";
}

std::string WithoutStatementTerminator(const std::string& sql) {
    size_t end = sql.size();
    while (end > 0 && static_cast<unsigned char>(sql[end - 1]) <= ' ') --end;
    if (end == 0 || sql[end - 1] != ';' || IsPlSql(sql)) return sql;
    return sql.substr(0, end - 1);
}

const SqlDialect& Dialect() { return kOracle; }

// For example, "SELECT :2, :1, ':9' FROM t" gives 2, because ':9' is inside a literal.
int ParameterCount(const std::string& sql) {
    // A marker is ":" and, right after it, a word of at most five digits.
    int highest = 0;
    SqlScanner scanner(sql, kOracle);
    SqlToken token;
    size_t colonEnd = std::string::npos;
    while (scanner.Next(token)) {
        const std::string_view word = token.Text(sql);
        // The five-digit limit keeps stoi within int range.
        if (token.kind == SqlToken::Kind::Word && token.begin == colonEnd && word.size() <= 5 &&
            std::all_of(word.begin(), word.end(), textscan::IsAsciiDigit))
            highest = std::max(highest, std::stoi(std::string(word)));
        // Remembers where a ":" token ended; the next word counts only when it starts exactly
        // there, so ": 1" is no marker.
        colonEnd = token.Is(sql, ':') ? token.end : std::string::npos;
    }
    return highest;
}

std::string SavepointSql(const std::string& name) { return "SAVEPOINT " + CheckedSavepointName(name); }

std::string RollbackToSavepointSql(const std::string& name) {
    return "ROLLBACK TO SAVEPOINT " + CheckedSavepointName(name);
}

}  // namespace drivers::oracle
