/*
 * Builds driver errors from OCI failures. ReadErrorRecords pulls up to eight numbered records from
 * an error or environment handle. MakeOracleError joins their trimmed texts line by line and takes
 * the first nonzero number as an ORA-nnnnn code. Without any text, it falls back to a message
 * naming the call and its status.
 */
#include "OracleError.h"

#include <cstdio>

namespace drivers::oracle {

namespace {

constexpr oci::ub4 kMostRecords = 8;

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

std::string OraCode(int code) {
    char text[16];
    // Zero-padded to five digits: 1017 gives ORA-01017.
    std::snprintf(text, sizeof text, "ORA-%05d", code);
    return text;
}

}  // namespace

DriverError MakeOracleError(oci::sword status, const std::vector<OracleErrorRecord>& records, const std::string& what) {
    // Decided from the status alone, before any record is looked at.
    if (status == oci::OCI_INVALID_HANDLE) return DriverError("Oracle call " + what + " was given an invalid handle");
    std::string message;
    std::string code;
    for (const OracleErrorRecord& record : records) {
        const std::string text = WithoutTrailingBlanks(record.text);
        // Records with only blanks add no empty line and cannot supply the code.
        if (text.empty()) continue;
        if (!message.empty()) message += "\n";
        message += text;
        if (code.empty() && record.code != 0) code = OraCode(record.code);
    }
    if (message.empty()) {
        if (status == oci::OCI_NEED_DATA)
            return DriverError("Oracle call " + what + " asked for data it was not given");
        if (status == oci::OCI_STILL_EXECUTING) return DriverError("Oracle call " + what + " is still executing");
        return DriverError("Oracle call " + what + " failed with status " + std::to_string(status));
    }
    return DriverError(message, code);
}

std::vector<OracleErrorRecord> ReadErrorRecords(const OciApi& api, void* handle, oci::ub4 handleType) {
    std::vector<OracleErrorRecord> records;
    if (!handle) return records;
    for (oci::ub4 number = 1; number <= kMostRecords; ++number) {
        oci::sb4 code = 0;
        oci::OraText text[3072] = {0};
        // Records are numbered from 1, and the first call that does not return OCI_SUCCESS ends
        // the list. The zeroed buffer keeps the text terminated even when nothing is written.
        if (api.OCIErrorGet(handle, number, nullptr, &code, text, sizeof text, handleType) != oci::OCI_SUCCESS) break;
        records.push_back(OracleErrorRecord{code, reinterpret_cast<const char*>(text)});
    }
    return records;
}

}  // namespace drivers::oracle
