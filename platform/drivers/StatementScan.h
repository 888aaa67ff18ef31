#pragma once
#include <cstddef>
#include <string>

// Reading statement texts as the servers do, for the drivers that must tell where a
// statement ends before sending it.
namespace drivers {

// Past the quoted text that the quote character at `at` opens: a doubled quote stands
// for itself, and with `backslashes` a backslash hides the next character. npos when
// the quote is never closed.
size_t SkipQuoted(const std::string& sql, size_t at, bool backslashes);

}  // namespace drivers
