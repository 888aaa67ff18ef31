#include "drivers/sqlite/SqliteDriver.h"

namespace drivers::sqlite {

namespace {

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
const SqlDialect kSqlite{SkipStandardComment, SkipQuotedText,   IsCommonWordChar,
                         textscan::kBrackets, "DEFAULT VALUES", &textscan::kDoubleQuotes};

}  // namespace

const SqlDialect& Dialect() { return kSqlite; }

}  // namespace drivers::sqlite
