#pragma once
#include <cstddef>
#include <string>

// Reading statement texts as the servers do, for the drivers that must tell where a
// statement ends, or what kind it is, before sending it.
namespace drivers {

// What sets one server kind's text apart. Each reader looks at the character at `at`
// and answers where the comment or quoted text starting there ends, `at` when none
// starts there, or npos when it is never closed.
struct SqlDialect {
    size_t (*skipComment)(const std::string& sql, size_t at);
    size_t (*skipQuoted)(const std::string& sql, size_t at);
};

// Past the quoted text that the quote character at `at` opens: a doubled quote stands
// for itself, and with `backslashes` a backslash hides the next character. npos when
// the quote is never closed.
size_t SkipQuoted(const std::string& sql, size_t at, bool backslashes);

// Whether `sql` holds at most one statement: no ';' outside quotes and comments is
// followed by anything but blanks, comments and more ';'. An unclosed quote or comment
// answers no, so that the server judges the text whole.
bool HoldsOneStatement(const std::string& sql, const SqlDialect& dialect);

// The statement's first word in capitals, past blanks, comments and opening parentheses;
// empty when the text starts otherwise.
std::string FirstWord(const std::string& sql, const SqlDialect& dialect);

}  // namespace drivers
