#pragma once
#include <string>

// Text helpers shared by the table model, its builder and the SQL generator. Letter
// case and blanks are those of the model's comparisons: ASCII letters only, and every
// character below code 33 counts as blank.
namespace tableinfotext {

inline std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline bool IsBlankChar(char c)
{
    return static_cast<unsigned char>(c) < 33;
}

inline std::string Trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankChar(text[first]))
        ++first;
    while (last > first && IsBlankChar(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

}  // namespace tableinfotext
