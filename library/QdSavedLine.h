#pragma once
#include <string>
#include <utility>
#include <vector>

// The saved-line text of a connection, as the recent-connections file keeps it: items
// "key=value", each ended by ";". A value holding ";" would cut its item short and could
// pass the rest off as another key, so a line with such a value begins with the item
// "aEncoded=1" and writes "%", ";" and "=" in every value as "%" and two hexadecimal
// digits. Every other line is written as versions before wrote it, and every line
// without that first item reads as they read it: a value is the text after the first
// "=" of its item, up to the next ";".

using TQdSavedItems = std::vector<std::pair<std::string, std::string>>;

// The line of `items` (keys and values), in their order.
std::string SavedLineText(const TQdSavedItems& items);

// The "key=value" items of a line, values decoded when the line is encoded (the marking
// item left out). Raises EConvertError for an encoded value that is not well formed.
std::vector<std::string> SavedLineItems(const std::string& line);
