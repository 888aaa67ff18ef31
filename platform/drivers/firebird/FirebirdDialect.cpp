/*
 * Firebird's scanning rules: standard comments, single- or double-quoted runs skipped as one,
 * common word characters, double-quoted identifiers, and "DEFAULT VALUES".
 */
#include "FirebirdDriver.h"

namespace drivers::firebird {

namespace {

size_t SkipQuotedText(const std::string& sql, size_t at) {
    return sql[at] == '\'' || sql[at] == '"' ? SkipQuoted(sql, at, false) : at;
}

const SqlDialect kFirebird{SkipStandardComment, SkipQuotedText, IsCommonWordChar, textscan::kDoubleQuotes,
                           "DEFAULT VALUES"};

}  // namespace

const SqlDialect& Dialect() { return kFirebird; }

}  // namespace drivers::firebird
