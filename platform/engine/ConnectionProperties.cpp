#include "engine/ConnectionProperties.h"

namespace engine {

namespace {

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) < 33) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

PropertyList ParsePropertyLines(const TStringList& lines) {
    PropertyList properties;
    for (const std::string& line : lines) {
        if (Trimmed(line).empty()) continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            properties.emplace_back(Trimmed(line), std::string());
        else
            properties.emplace_back(Trimmed(line.substr(0, equals)), line.substr(equals + 1));
    }
    return properties;
}

}  // namespace engine
