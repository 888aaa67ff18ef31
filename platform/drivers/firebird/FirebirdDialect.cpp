#include "FirebirdDriver.h"

namespace drivers::firebird {

namespace {

size_t SkipComment(const std::string& sql, size_t at) {
    if (sql.compare(at, 2, "--") == 0) return SkipLine(sql, at);
    if (sql.compare(at, 2, "/*") == 0) return SkipBlockComment(sql, at, false);
    return at;
}

size_t SkipQuotedText(const std::string& sql, size_t at) {
    return sql[at] == '\'' || sql[at] == '"' ? SkipQuoted(sql, at, false) : at;
}

const SqlDialect kFirebird{SkipComment, SkipQuotedText, IsCommonWordChar, textscan::kDoubleQuotes, "DEFAULT VALUES"};

}  // namespace

const SqlDialect& Dialect() { return kFirebird; }

}  // namespace drivers::firebird
