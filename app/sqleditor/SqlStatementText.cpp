#include "SqlStatementText.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "data/TextScan.h"
#include "drivers/StatementScan.h"

namespace sqltext {

namespace {

constexpr size_t npos = std::string::npos;

// Oracle adds its alternative quoting (q'[...]') and knows no bracketed names.
enum class Dialect { Common, Oracle };

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Past the end of Oracle's q'X...X' literal whose q is at `at` (n may stand before it);
// `at` when none starts there, npos when it is never closed.
size_t SkipOracleAlternativeQuote(const std::string& sql, size_t at) {
    size_t q = at;
    if (q > 0 && IsWordChar(sql[q - 1])) return at;
    if ((sql[q] == 'n' || sql[q] == 'N') && q + 1 < sql.size()) ++q;
    if ((sql[q] != 'q' && sql[q] != 'Q') || q + 2 >= sql.size() || sql[q + 1] != '\'') return at;
    const char open = sql[q + 2];
    char close = open;
    if (open == '[') close = ']';
    if (open == '{') close = '}';
    if (open == '<') close = '>';
    if (open == '(') close = ')';
    for (size_t i = q + 3; i + 1 < sql.size(); ++i)
        if (sql[i] == close && sql[i + 1] == '\'') return i + 2;
    return npos;
}

// Past the comment, literal or quoted name that starts at `at`; `at` when none does,
// npos when it is never closed.
size_t SkipNonCode(const std::string& sql, size_t at, Dialect dialect) {
    const char c = sql[at];
    const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
    if (c == '-' && next == '-') return std::min(sql.find('\n', at), sql.size());
    if (c == '/' && next == '*') {
        const size_t end = sql.find("*/", at + 2);
        return end == npos ? npos : end + 2;
    }
    if (c == '\'' || c == '"' || c == '`') return drivers::SkipQuoted(sql, at, false);
    if (c == '[' && dialect == Dialect::Common) {
        const size_t end = sql.find(']', at + 1);
        return end == npos ? npos : end + 1;
    }
    if (dialect == Dialect::Oracle) return SkipOracleAlternativeQuote(sql, at);
    return at;
}

struct CodeWord {
    std::string text;  // in capitals
    int depth;         // open parentheses around it
};

// Walks the text in order: `onWord(from, to, word in capitals)` for each word of the
// statement's code, `onCode(c)` for each other character of it, and `onOther(from, to)`
// for each comment, literal and quoted name. An unclosed literal or comment runs to the
// end, as the server will read it.
template <typename OnWord, typename OnCode, typename OnOther>
void ScanCode(const std::string& sql, Dialect dialect, OnWord&& onWord, OnCode&& onCode, OnOther&& onOther) {
    for (size_t at = 0; at < sql.size();) {
        const size_t skipped = std::min(SkipNonCode(sql, at, dialect), sql.size());
        if (skipped != at) {
            onOther(at, skipped);
            at = skipped;
            continue;
        }
        if (!IsWordChar(sql[at])) {
            onCode(sql[at++]);
            continue;
        }
        size_t end = at;
        std::string word;
        while (end < sql.size() && IsWordChar(sql[end])) word += textscan::UpperAscii(sql[end++]);
        onWord(at, end, word);
        at = end;
    }
}

// The words of the statement's code, in order: everything outside comments, literals
// and quoted names.
std::vector<CodeWord> CodeWords(const std::string& sql, Dialect dialect) {
    std::vector<CodeWord> words;
    int depth = 0;
    ScanCode(
        sql, dialect,
        [&](size_t, size_t, std::string& word) {
            words.push_back({std::move(word), depth});
        },
        [&](char c) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
        },
        [](size_t, size_t) {});
    return words;
}

bool IsOneOf(const std::string& word, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), word) != set.end();
}

bool ReadsRows(const std::string& word) {
    return IsOneOf(word, {"SELECT", "VALUES", "TABLE", "SHOW", "PRAGMA", "EXPLAIN", "DESCRIBE", "DESC"});
}

bool ChangesRows(const std::string& word) { return IsOneOf(word, {"INSERT", "UPDATE", "DELETE", "MERGE", "REPLACE"}); }

// Whether the statement that starts at words[from] returns rows.
bool StatementAtReturnsRows(const std::vector<CodeWord>& words, size_t from) {
    if (from >= words.size()) return false;
    const CodeWord& first = words[from];
    if (ReadsRows(first.text)) return true;
    if (first.text == "WITH") {
        // The common table expressions sit in parentheses; the statement they lead to is
        // the first word at the WITH's own depth that begins one.
        for (size_t i = from + 1; i < words.size(); ++i)
            if (words[i].depth == first.depth && (ReadsRows(words[i].text) || ChangesRows(words[i].text)))
                return StatementAtReturnsRows(words, i);
        return false;
    }
    if (ChangesRows(first.text)) {
        for (size_t i = from + 1; i < words.size(); ++i)
            if (words[i].depth == first.depth && words[i].text == "RETURNING") return true;
    }
    return false;
}

bool IsPlSqlBlock(const std::vector<CodeWord>& words) {
    if (words.empty()) return false;
    if (IsOneOf(words[0].text, {"BEGIN", "DECLARE"})) return true;
    if (words[0].text != "CREATE") return false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i].text;
        if (IsOneOf(word, {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY"})) return true;
        if (!IsOneOf(word, {"OR", "REPLACE", "EDITIONABLE", "NONEDITIONABLE", "EDITIONING"})) return false;
    }
    return false;
}

// Where a creation script's scan stands.
enum class CreateState {
    Elsewhere,      // not in a CREATE TABLE
    AfterCreate,    // past CREATE, before TABLE (or another object)
    BeforeList,     // past CREATE ... TABLE, before its opening parenthesis
    InDefinitions,  // inside the table's own parentheses
};

}  // namespace

bool StatementReturnsRows(const std::string& sql) { return StatementAtReturnsRows(CodeWords(sql, Dialect::Common), 0); }

std::string WithoutOracleStatementEnds(const std::string& sql) {
    if (IsPlSqlBlock(CodeWords(sql, Dialect::Oracle))) return sql;
    std::string result;
    result.reserve(sql.size());
    const auto keep = [&](size_t from, size_t to) { result.append(sql, from, to - from); };
    ScanCode(
        sql, Dialect::Oracle, [&](size_t from, size_t to, const std::string&) { keep(from, to); },
        [&](char c) {
            if (c != ';') result += c;
        },
        keep);
    return result;
}

std::string WithDefinitionsOnLines(const std::string& script) {
    std::string result;
    result.reserve(script.size() + script.size() / 8);
    const auto keep = [&](size_t from, size_t to) { result.append(script, from, to - from); };
    CreateState state = CreateState::Elsewhere;
    int depth = 0;
    ScanCode(
        script, Dialect::Common,
        [&](size_t from, size_t to, const std::string& word) {
            if (depth == 0 && word == "CREATE") {
                state = CreateState::AfterCreate;
            } else if (state == CreateState::AfterCreate) {
                // Only a table's modifiers may stand between CREATE and TABLE; any other
                // word (SEQUENCE, INDEX, a trigger's name) makes it another statement.
                if (word == "TABLE")
                    state = CreateState::BeforeList;
                else if (!IsOneOf(word, {"GLOBAL", "LOCAL", "TEMPORARY", "TEMP", "UNLOGGED", "OR", "REPLACE"}))
                    state = CreateState::Elsewhere;
            } else if (state == CreateState::BeforeList && word == "AS") {
                // CREATE TABLE ... AS SELECT has no definitions of its own.
                state = CreateState::Elsewhere;
            }
            keep(from, to);
        },
        [&](char c) {
            if (c == '(' && ++depth == 1)
                state = state == CreateState::BeforeList ? CreateState::InDefinitions : CreateState::Elsewhere;
            if (c == ')' && depth > 0 && --depth == 0 && state == CreateState::InDefinitions)
                state = CreateState::Elsewhere;
            if (c == ';' && depth == 0) state = CreateState::Elsewhere;
            if (c == ',' && depth == 1 && state == CreateState::InDefinitions)
                result += ", \r\n";
            else
                result += c;
        },
        keep);
    return result;
}

}  // namespace sqltext
