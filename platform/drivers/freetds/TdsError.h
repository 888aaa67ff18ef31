#pragma once
#include <string>
#include <vector>

#include "TdsMessages.h"
#include "drivers/Driver.h"

namespace drivers::freetds {

// The error of a failed call, built from the messages the server and the library sent
// for it: every error message's own text in the order they came (library messages
// followed by the operating system's text when there is one), and the number of the
// first as the code. `fallback` is the text when no error message came at all.
DriverError MakeTdsError(const std::vector<TdsMessage>& messages, const std::string& fallback);

}  // namespace drivers::freetds
