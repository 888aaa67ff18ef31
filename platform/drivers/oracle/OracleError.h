#pragma once
#include <string>
#include <vector>

#include "OciApi.h"
#include "drivers/Driver.h"

namespace drivers::oracle {

// One record of an OCI error handle: the ORA number and the text Oracle wrote.
struct OracleErrorRecord {
    int code = 0;
    std::string text;
};

// The error of a failed call from its status and the records of the error handle:
// Oracle's own texts ("ORA-01017: invalid username/password; logon denied"), one per
// line, with the first ORA number ("ORA-01017") as the code. `what` names the call for
// the rare failure that comes without a record.
DriverError MakeOracleError(oci::sword status, const std::vector<OracleErrorRecord>& records, const std::string& what);

// The records of `handle` (an error or environment handle of `handleType`).
std::vector<OracleErrorRecord> ReadErrorRecords(const OciApi& api, void* handle, oci::ub4 handleType);

}  // namespace drivers::oracle
