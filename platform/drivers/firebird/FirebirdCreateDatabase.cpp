/*
 * Rewrites a CREATE DATABASE statement so its file name reaches the connection's server, and
 * collects the password text to hide from error messages. Tokenize keeps only words, in capitals,
 * and single-quoted literals, with their offsets in the source. PrepareCreateDatabase scans these
 * tokens for PASSWORD literals. For CREATE DATABASE or CREATE SCHEMA with a literal file name, it
 * splices a re-quoted, prefixed name into the original text.
 */
#include "FirebirdCreateDatabase.h"

#include <vector>

#include "FirebirdDriver.h"
#include "data/TextScan.h"

namespace drivers::firebird {

namespace {

struct Token {
    size_t begin;
    size_t end;        // one past the token
    bool literal;      // a '...' string
    std::string text;  // a word in capitals, or a literal's value
};

// Words and string literals; everything else (punctuation, "quoted" names) is passed over.
std::vector<Token> Tokenize(const std::string& sql) {
    std::vector<Token> tokens;
    SqlScanner scanner(sql, Dialect());
    SqlToken token;
    while (scanner.Next(token)) {
        const std::string_view text = token.Text(sql);
        if (token.kind == SqlToken::Kind::Word)
            tokens.push_back(Token{token.begin, token.end, false, textscan::UpperAscii(text)});
        else if (token.kind == SqlToken::Kind::Quoted && text.front() == '\'')
            tokens.push_back(Token{token.begin, token.end, true, textscan::Unquoted(text, textscan::kSingleQuotes)});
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

}  // namespace

CreateDatabaseText PrepareCreateDatabase(const std::string& statement, const std::string& serverPrefix) {
    CreateDatabaseText result{statement, {}};
    const std::vector<Token> tokens = Tokenize(statement);
    // Every PASSWORD followed by a literal adds its secrets, wherever it sits in the statement.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!IsWord(tokens[i], "PASSWORD") || !tokens[i + 1].literal) continue;
        const Token& password = tokens[i + 1];
        // The source text between the quotes keeps doubled quotes, so for 'it''s' the secrets are
        // it''s and it's.
        result.secrets.push_back(statement.substr(password.begin + 1, password.end - password.begin - 2));
        result.secrets.push_back(password.text);
    }

    const bool isCreate = tokens.size() >= 3 && IsWord(tokens[0], "CREATE") &&
                          (IsWord(tokens[1], "DATABASE") || IsWord(tokens[1], "SCHEMA")) && tokens[2].literal;
    // The statement is returned unchanged when there is no server prefix, when it is not a CREATE
    // with a literal third token, or when the file already names its server.
    if (serverPrefix.empty() || !isCreate || NamesItsServer(tokens[2].text)) return result;
    const Token& file = tokens[2];
    // Everything outside the literal keeps its spelling; with prefix "db/3050:" the literal
    // 'x.fdb' becomes 'db/3050:x.fdb'.
    result.statement = statement.substr(0, file.begin) +
                       textscan::Quoted(serverPrefix + file.text, textscan::kSingleQuotes) + statement.substr(file.end);
    return result;
}

}  // namespace drivers::firebird
