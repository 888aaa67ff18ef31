#include "FirebirdCreateDatabase.h"

#include <cctype>
#include <vector>

namespace drivers::firebird {

namespace {

struct Token {
    size_t begin;
    size_t end;     // one past the token
    bool literal;   // a '...' string
    std::string text;  // a word in capitals, or a literal's value
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Words and string literals; everything else (punctuation, "quoted" names) is skipped.
std::vector<Token> Tokenize(const std::string& sql) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const size_t begin = i++;
            std::string value;
            while (i < sql.size()) {
                if (sql[i] == c) {
                    if (i + 1 < sql.size() && sql[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += sql[i++];
            }
            if (i < sql.size()) ++i;
            if (c == '\'') tokens.push_back(Token{begin, i, true, value});
        } else if (IsWordChar(c)) {
            const size_t begin = i;
            std::string word;
            while (i < sql.size() && IsWordChar(sql[i]))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
            tokens.push_back(Token{begin, i, false, word});
        } else {
            ++i;
        }
    }
    return tokens;
}

bool IsWord(const Token& token, const char* word) { return !token.literal && token.text == word; }

// "host:path", "host/port:path", "inet://..." and the like; "C:\..." is a drive.
bool NamesItsServer(const std::string& file) {
    const size_t colon = file.find(':');
    return file.find("://") != std::string::npos || file.rfind("\\\\", 0) == 0 ||
           (colon != std::string::npos && colon >= 2);
}

std::string QuotedLiteral(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

}  // namespace

CreateDatabaseText PrepareCreateDatabase(const std::string& statement, const std::string& serverPrefix) {
    CreateDatabaseText result{statement, {}};
    const std::vector<Token> tokens = Tokenize(statement);
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!IsWord(tokens[i], "PASSWORD") || !tokens[i + 1].literal) continue;
        const Token& password = tokens[i + 1];
        result.secrets.push_back(statement.substr(password.begin + 1, password.end - password.begin - 2));
        result.secrets.push_back(password.text);
    }

    const bool isCreate = tokens.size() >= 3 && IsWord(tokens[0], "CREATE") &&
                          (IsWord(tokens[1], "DATABASE") || IsWord(tokens[1], "SCHEMA")) && tokens[2].literal;
    if (serverPrefix.empty() || !isCreate || NamesItsServer(tokens[2].text)) return result;
    const Token& file = tokens[2];
    result.statement = statement.substr(0, file.begin) + QuotedLiteral(serverPrefix + file.text) +
                       statement.substr(file.end);
    return result;
}

}  // namespace drivers::firebird
