#pragma once
#include <string>

#include "data/Variant.h"

// What a column mapping whose source names no source column puts into its destination
// column. "getdate()" and "newid()" are recognised in any letter case, but only when
// written without blanks around them; every other text is written as it stands.
enum class TQdImportConstant { Literal, CurrentDateTime, NewGuid };

TQdImportConstant ImportConstantOf(const std::string& sourceField);

// The local date and time as "YYYY-MM-DD HH:MM:SS"; at exactly midnight the date alone.
std::string CurrentDateTimeText();
std::string DateTimeText(const TDateTime& value);

// A new random GUID as 36 upper-case characters in 8-4-4-4-12 form, without braces.
std::string NewGuidText();
