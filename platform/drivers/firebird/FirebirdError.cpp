/*
 * Raises a DriverError from a Firebird status vector. fb_interpret yields each message in turn,
 * and the messages are joined with "; ". When none comes back, the text names the error code
 * instead. Each secret is masked before the throw.
 */
#include "FirebirdError.h"

#include "drivers/Driver.h"

namespace drivers::firebird {

namespace {

void Mask(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    // The search resumes three characters on, past the inserted "***", so a secret that itself
    // appears in "***" cannot loop forever.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

}  // namespace

void ThrowError(const Api& api, const Status& status, const std::vector<std::string>& secrets) {
    std::string message;
    const ISC_STATUS* cursor = status.vector;
    char line[1024];
    // interpret advances cursor through the vector and returns zero at its end; line bounds each
    // message to 1024 bytes.
    while (api.interpret(line, sizeof line, &cursor) > 0) {
        if (!message.empty()) message += "; ";
        message += line;
    }
    if (message.empty()) message = "Firebird error " + std::to_string(status.Code());
    for (const std::string& secret : secrets) Mask(message, secret);
    throw DriverError(message, std::to_string(status.Code()));
}

}  // namespace drivers::firebird
