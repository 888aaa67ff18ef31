#pragma once
#include <ostream>

#include "data/Variant.h"

// Values in assertion messages as their type and text (long ones cut short).
inline void PrintTo(const TVariant& value, std::ostream* out) {
    static const char* const kTypes[] = {"Null", "Boolean", "Integer", "Float",    "Decimal",
                                         "Text", "Date",    "Time",    "DateTime", "Bytes"};
    const std::string text = value.ToString();
    *out << kTypes[static_cast<int>(value.Type())] << " \"" << text.substr(0, 60)
         << (text.size() > 60 ? "...\" (" + std::to_string(text.size()) + " bytes)" : "\"");
}
