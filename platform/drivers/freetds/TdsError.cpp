/*
 * Turns the messages collected for a failed DB-Library call into one DriverError.
 */
#include "TdsError.h"

namespace drivers::freetds {

namespace {
std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}
}  // namespace

DriverError MakeTdsError(const std::vector<TdsMessage>& messages, const std::string& fallback) {
    std::string text;
    std::string code;
    for (const TdsMessage& message : messages) {
        if (!IsErrorMessage(message)) continue;
        std::string line = WithoutTrailingBlanks(message.text);
        if (!message.osText.empty()) line += " (" + WithoutTrailingBlanks(message.osText) + ")";
        // A message left empty after trimming adds no line and sets no code, so the code is the
        // number of the first error that has text.
        if (line.empty()) continue;
        if (!text.empty()) text += "\n";
        text += line;
        if (code.empty()) code = std::to_string(message.number);
    }
    if (text.empty()) return DriverError(fallback);
    return DriverError(text, code);
}

}  // namespace drivers::freetds
