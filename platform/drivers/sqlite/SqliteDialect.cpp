#include "drivers/sqlite/SqliteDriver.h"

namespace drivers::sqlite {

namespace {

size_t SkipComment(const std::string& sql, size_t at) {
    if (sql.compare(at, 2, "--") == 0) return SkipLine(sql, at);
    if (sql.compare(at, 2, "/*") == 0) return SkipBlockComment(sql, at, false);
    return at;
}

// Names may stand in brackets, double quotes or backquotes.
size_t SkipQuotedText(const std::string& sql, size_t at) {
    switch (sql[at]) {
        case '\'':
        case '"':
        case '`': return SkipQuoted(sql, at, false);
        case '[': return SkipQuotedName(sql, at, textscan::kBrackets);
        default: return at;
    }
}

// Its brackets end at the first "]", doubled or not: such a name goes in double quotes.
const SqlDialect kSqlite{SkipComment,         SkipQuotedText,   IsCommonWordChar,
                         textscan::kBrackets, "DEFAULT VALUES", &textscan::kDoubleQuotes};

}  // namespace

const SqlDialect& Dialect() { return kSqlite; }

}  // namespace drivers::sqlite
