/*
 * Turns property lines into name and value pairs, kept in the order written; a name given twice
 * yields two separate entries.
 */
#include "engine/ConnectionProperties.h"

#include "data/TextScan.h"

namespace engine {

using textscan::Trimmed;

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
