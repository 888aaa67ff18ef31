#pragma once
#include <string>
#include <utility>
#include <vector>

#include "data/StringList.h"

namespace engine {

using PropertyList = std::vector<std::pair<std::string, std::string>>;

// "name=value" lines as driver properties, each split at its first "=" so that a value
// may itself hold "=" (a CREATE DATABASE line does). The name is trimmed, the value is
// passed exactly as written. Blank lines are skipped; a line without "=" is a property
// with an empty value.
PropertyList ParsePropertyLines(const TStringList& lines);

}  // namespace engine
