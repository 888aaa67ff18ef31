#pragma once
#include <string>

// Whether `alias` can stand unquoted as a table alias on every server kind: an ASCII
// letter followed by ASCII letters, digits or underscores, and no word that one of the
// kinds reserves (compared without regard to case).
bool IsPlainSqlAlias(const std::string& alias);
