/*
 * Checks the Firebird test support: the shared server reached over loopback gives each caller a
 * fresh UTF8 database and refuses a wrong password with isc_login, and the embedded library opens
 * a local file without a server. Attachment wraps one database handle through the ISC API. Its
 * constructor builds a parameter buffer and attaches, keeping the status vector for Error and
 * ErrorText, and its destructor detaches. QueryText runs one statement in its own transaction and
 * reads back a single VARCHAR column, so every query casts its result to VARCHAR.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ibase.h>

#include "TestServers.h"

namespace {

// fb_interpret moves the status pointer past each message it formats and returns zero when none is
// left, so the loop joins every message of the vector, each followed by "; ".
std::string StatusText(const ISC_STATUS* status) {
    std::string text;
    char buffer[512];
    while (fb_interpret(buffer, sizeof buffer, &status) > 0) text += std::string(buffer) + "; ";
    return text;
}

class Attachment {
public:
    // An empty password: embedded, where the user name is taken as given.
    Attachment(const std::string& target, const std::string& user, const std::string& password) {
        // After the version byte, each parameter is a tag, one length byte and the value's bytes;
        // the cast below keeps only the low byte of the size, so each value must be shorter than
        // 256 bytes.
        std::vector<char> dpb{isc_dpb_version1};
        auto add = [&](char tag, const std::string& value) {
            dpb.push_back(tag);
            dpb.push_back(static_cast<char>(value.size()));
            dpb.insert(dpb.end(), value.begin(), value.end());
        };
        add(isc_dpb_user_name, user);
        if (!password.empty()) add(isc_dpb_password, password);
        add(isc_dpb_lc_ctype, "UTF8");
        // Attached tests the handle, and Error reads status_[1], the first error code of the
        // status vector this call fills.
        isc_attach_database(status_, 0, target.c_str(), &handle_, static_cast<short>(dpb.size()), dpb.data());
    }
    ~Attachment() {
        ISC_STATUS_ARRAY ignored{};
        // Only a handle that was set is detached, and any error from detaching is dropped.
        if (handle_ != 0) isc_detach_database(ignored, &handle_);
    }
    bool Attached() const { return handle_ != 0; }
    ISC_STATUS Error() const { return status_[1]; }
    std::string ErrorText() const { return StatusText(status_); }

    // The first column of the first row, which the query must give as VARCHAR.
    std::string QueryText(const char* sql) {
        ISC_STATUS_ARRAY status{};
        isc_tr_handle transaction = 0;
        isc_stmt_handle statement = 0;
        // There is room for one column; prepare fills its type and length, which is why only the
        // first column is read.
        XSQLDA out{};
        out.version = SQLDA_VERSION1;
        out.sqln = 1;
        std::string value;
        // The calls short-circuit, so the first failure leaves its code in status and skips the
        // rest; the check after the block reports it with the statement.
        if (isc_start_transaction(status, &transaction, 1, &handle_, 0, nullptr) == 0 &&
            isc_dsql_allocate_statement(status, &handle_, &statement) == 0 &&
            isc_dsql_prepare(status, &transaction, &statement, 0, sql, SQL_DIALECT_V6, &out) == 0) {
            XSQLVAR& column = out.sqlvar[0];
            EXPECT_EQ(column.sqltype & ~1, SQL_VARYING) << sql;
            // A VARCHAR arrives as a two-byte length followed by up to sqllen bytes, hence the
            // extra two; for CAST(1 AS VARCHAR(5)) the prefix reads 1 and the one byte after it is
            // "1".
            std::vector<char> data(column.sqllen + 2);
            short null = 0;
            column.sqldata = data.data();
            column.sqlind = &null;
            // Fetch returns nonzero when there is no row, so value stays empty.
            if (isc_dsql_execute(status, &transaction, &statement, SQL_DIALECT_V6, nullptr) == 0 &&
                isc_dsql_fetch(status, &statement, SQL_DIALECT_V6, &out) == 0) {
                const auto length = *reinterpret_cast<unsigned short*>(data.data());
                value.assign(data.data() + 2, length);
            }
        }
        EXPECT_EQ(status[1], 0) << sql << ": " << StatusText(status);
        ISC_STATUS_ARRAY ignored{};
        // Cleanup runs whether or not a step failed; a handle still 0 was never allocated.
        if (statement != 0) isc_dsql_free_statement(ignored, &statement, DSQL_drop);
        if (transaction != 0) isc_commit_transaction(ignored, &transaction);
        return value;
    }

private:
    ISC_STATUS_ARRAY status_{};
    isc_db_handle handle_ = 0;
};

// RDB$DATABASE and MON$DATABASE hold one row each, so each query yields exactly one value.
constexpr const char* kSelectOne = "SELECT CAST(1 AS VARCHAR(5)) FROM RDB$DATABASE";
constexpr const char* kCharacterSet = "SELECT CAST(TRIM(RDB$CHARACTER_SET_NAME) AS VARCHAR(31)) FROM RDB$DATABASE";
constexpr const char* kForcedWrites = "SELECT CAST(MON$FORCED_WRITES AS VARCHAR(1)) FROM MON$DATABASE";

TEST(FirebirdServer, AnswersInANewUtf8DatabaseOfItsOwn) {
    const auto& server = testsupport::Firebird();
    const std::string first = testsupport::NewFirebirdDatabase("servers");
    const std::string second = testsupport::NewFirebirdDatabase("servers");
    EXPECT_NE(first, second);

    Attachment attachment(testsupport::FirebirdConnectionString(first), server.user, server.password);
    ASSERT_TRUE(attachment.Attached()) << attachment.ErrorText();
    EXPECT_EQ(attachment.QueryText(kSelectOne), "1");
    EXPECT_EQ(attachment.QueryText(kCharacterSet), "UTF8");
    // A MON$FORCED_WRITES of 0 shows the database was created with forced writes off.
    EXPECT_EQ(attachment.QueryText(kForcedWrites), "0");
}

TEST(FirebirdServer, RefusesAWrongPassword) {
    const auto& server = testsupport::Firebird();
    // Appending a character makes the password differ from the right one, whatever that is.
    Attachment attachment(testsupport::FirebirdConnectionString(server.database), server.user, server.password + "x");
    EXPECT_FALSE(attachment.Attached());
    EXPECT_EQ(attachment.Error(), isc_login) << attachment.ErrorText();
}

TEST(FirebirdEmbedded, OpensALocalFileWithoutAServer) {
    const std::string path = testsupport::NewFirebirdEmbeddedDatabase("servers");
    ASSERT_TRUE(std::filesystem::exists(path));

    // The empty password takes the embedded path, so the file is opened directly and SYSDBA is
    // accepted as given.
    Attachment attachment(path, "SYSDBA", "");
    ASSERT_TRUE(attachment.Attached()) << attachment.ErrorText();
    EXPECT_EQ(attachment.QueryText(kSelectOne), "1");
    EXPECT_EQ(attachment.QueryText(kCharacterSet), "UTF8");
}

}  // namespace
