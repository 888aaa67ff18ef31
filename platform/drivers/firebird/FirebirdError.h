#pragma once
#include <string>
#include <vector>

#include "FirebirdApi.h"

namespace drivers::firebird {

// The status vector every fbclient call fills.
struct Status {
    ISC_STATUS vector[ISC_STATUS_LENGTH] = {};
    bool Failed() const { return vector[0] == 1 && vector[1] != 0; }
    ISC_STATUS Code() const { return vector[1]; }
};

// Raises DriverError with the client's/server's messages of `status` (all of them, in
// order) and its error code. Every occurrence of a non-empty `secrets` entry in the text
// is masked, for statements that carry a password.
[[noreturn]] void ThrowError(const Api& api, const Status& status, const std::vector<std::string>& secrets = {});

// ThrowError when the call that filled `status` failed.
inline void Check(const Api& api, const Status& status) {
    if (status.Failed()) ThrowError(api, status);
}

}  // namespace drivers::firebird
