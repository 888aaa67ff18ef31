#pragma once
// Windows only, and only inside sys: the "A" calls read and write text in the ANSI code
// page, which cannot hold most names (a Cyrillic or CJK folder on a Western system), so
// sys calls the "W" calls and converts at this one border.
#ifdef _WIN32
#include <string>

namespace sys::windows {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The system's own text for `code` (by default the calling thread's last error).
std::string ErrorText(unsigned long code);
std::string LastErrorText();

}  // namespace sys::windows
#endif
