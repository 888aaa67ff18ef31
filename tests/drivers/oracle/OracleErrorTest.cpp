/*
 * Checks how MakeOracleError builds a DriverError from an OCI status, the diagnostic records and
 * the name of the failing call. The message joins the records' texts, the code is the first
 * record's ORA number, and without records the message names the call and the status.
 */
#include <gtest/gtest.h>

#include "OracleError.h"

namespace drivers::oracle {
namespace {

TEST(OracleError, CarriesOraclesOwnTextAndTheOraNumber) {
    const DriverError error = MakeOracleError(
        oci::OCI_ERROR, {{1017, "ORA-01017: invalid username/password; logon denied\n"}}, "OCISessionBegin");
    // The trailing newline is dropped from the record's text.
    EXPECT_STREQ(error.what(), "ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(error.Code(), "ORA-01017");
}

TEST(OracleError, EveryRecordIsKeptInOrder) {
    const DriverError error = MakeOracleError(
        oci::OCI_ERROR,
        {{12541, "ORA-12541: TNS:no listener\n"}, {0, "\n"}, {12560, "ORA-12560: TNS:protocol adapter error\n"}},
        "OCIServerAttach");
    // The record with code 0 and only a newline adds nothing; the other two are joined by one
    // newline, and Code() takes the first record's number.
    EXPECT_STREQ(error.what(), "ORA-12541: TNS:no listener\nORA-12560: TNS:protocol adapter error");
    EXPECT_EQ(error.Code(), "ORA-12541");
}

TEST(OracleError, FailuresWithoutARecordNameTheCall) {
    EXPECT_STREQ(MakeOracleError(oci::OCI_INVALID_HANDLE, {}, "OCIStmtExecute").what(),
                 "Oracle call OCIStmtExecute was given an invalid handle");
    const DriverError bare = MakeOracleError(oci::OCI_ERROR, {}, "OCIStmtFetch2");
    EXPECT_STREQ(bare.what(), "Oracle call OCIStmtFetch2 failed with status -1");
    EXPECT_EQ(bare.Code(), "");
}

}  // namespace
}  // namespace drivers::oracle
