#include "OracleSql.h"

#include <cctype>
#include <algorithm>
#include <vector>

namespace drivers::oracle {

namespace {

constexpr int kDefaultPort = 1521;

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

const std::string& CheckedSavepointName(const std::string& name) {
    if (!IsPlainIdentifier(name)) throw DriverError("invalid savepoint name \"" + name + "\"");
    return name;
}

std::string Upper(std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// The first words of a statement, upper case, comments skipped.
std::vector<std::string> LeadingWords(const std::string& sql, size_t count) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < sql.size() && words.size() < count) {
        if (sql.compare(i, 2, "--") == 0) {
            const size_t end = sql.find('\n', i);
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (IsIdentifierChar(sql[i])) {
            const size_t start = i;
            while (i < sql.size() && IsIdentifierChar(sql[i])) ++i;
            words.push_back(Upper(sql.substr(start, i - start)));
        } else if (static_cast<unsigned char>(sql[i]) <= ' ') {
            ++i;
        } else {
            break;
        }
    }
    return words;
}

bool IsPlSql(const std::string& sql) {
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

char ClosingQuoteOf(char open) {
    switch (open) {
        case '[': return ']';
        case '{': return '}';
        case '(': return ')';
        case '<': return '>';
        default: return open;
    }
}

}  // namespace

std::string ConnectString(const ConnectParams& params) {
    const std::string database = Trimmed(params.database);
    if (!database.empty() && database[0] == '(') return database;
    if (params.host.empty()) return database;
    std::string host = params.host;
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

int ParameterCount(const std::string& sql) {
    int highest = 0;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if ((c == 'q' || c == 'Q') && next == '\'' && i + 2 < sql.size() && (i == 0 || !IsIdentifierChar(sql[i - 1]))) {
            // q'[ ... ]' and its kin: the literal ends at the closing character and a quote.
            const char close = ClosingQuoteOf(sql[i + 2]);
            size_t end = i + 3;
            while (end + 1 < sql.size() && !(sql[end] == close && sql[end + 1] == '\'')) ++end;
            i = end + 2;
        } else if (c == '\'' || c == '"') {
            size_t end = i + 1;
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            i = end + 1;
        } else if (c == '-' && next == '-') {
            const size_t end = sql.find('\n', i);
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (c == '/' && next == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (c == ':' && std::isdigit(static_cast<unsigned char>(next))) {
            size_t end = i + 1;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
            if ((end == sql.size() || !IsIdentifierChar(sql[end])) && end - i <= 6)
                highest = std::max(highest, std::stoi(sql.substr(i + 1, end - i - 1)));
            i = end;
        } else if (IsIdentifierChar(c)) {
            while (i < sql.size() && IsIdentifierChar(sql[i])) ++i;
        } else {
            ++i;
        }
    }
    return highest;
}

std::string SavepointSql(const std::string& name) { return "SAVEPOINT " + CheckedSavepointName(name); }

std::string RollbackToSavepointSql(const std::string& name) {
    return "ROLLBACK TO SAVEPOINT " + CheckedSavepointName(name);
}

}  // namespace drivers::oracle
