#include <gtest/gtest.h>
#include <sybdb.h>

#include "TdsError.h"

namespace drivers::freetds {
namespace {

TdsMessage Server(int number, int severity, const char* text) {
    return TdsMessage{TdsMessage::Source::Server, number, severity, 1, text, ""};
}

TdsMessage Library(int number, int severity, const char* text, const char* osText = "") {
    return TdsMessage{TdsMessage::Source::Library, number, severity, 0, text, osText};
}

// The severity-0 messages and the library's SYBESMSG notice do not count as errors. The result
// therefore carries only the constraint violation, with its number 2627 as the code.
TEST(TdsError, CarriesTheServersOwnMessagesAndTheFirstNumber) {
    const DriverError error = MakeTdsError(
        {Server(5701, 0, "Changed database context to 'master'."),
         Server(2627, 14, "Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key in object 'dbo.t'."),
         Server(3621, 0, "The statement has been terminated."),
         Library(SYBESMSG, 5, "General SQL Server error: Check messages from the SQL Server")},
        "fallback");
    EXPECT_STREQ(error.what(),
                 "Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key in object 'dbo.t'.");
    EXPECT_EQ(error.Code(), "2627");
}

// The operating system's text is appended in parentheses with its newline trimmed. Messages are
// joined by newlines, and the code comes from the first message.
TEST(TdsError, LibraryFailuresKeepTheOperatingSystemsText) {
    const DriverError error = MakeTdsError(
        {Library(SYBECONN, 9, "Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1)",
                 "Connection refused\n"),
         Library(SYBEFCON, 9, "Adaptive Server connection failed (127.0.0.1)")},
        "fallback");
    EXPECT_STREQ(
        error.what(),
        "Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1) (Connection refused)\n"
        "Adaptive Server connection failed (127.0.0.1)");
    EXPECT_EQ(error.Code(), std::to_string(SYBECONN));
}

// When no message counts as an error, the fallback string becomes the text and the code stays
// empty.
TEST(TdsError, WithoutAnErrorMessageTheFallbackIsTheMessage) {
    const DriverError error = MakeTdsError({Server(5703, 0, "Changed language setting to us_english.")},
                                           "the connection to SQL Server at h:1 failed");
    EXPECT_STREQ(error.what(), "the connection to SQL Server at h:1 failed");
    EXPECT_EQ(error.Code(), "");
}

// For server messages, severity 11 counts as an error and 10 does not. For library messages,
// SYBEICONVI counts, while SYBESMSG and SYBEVERDOWN do not.
TEST(TdsError, OnlyRealFailuresCountAsErrors) {
    EXPECT_TRUE(IsErrorMessage(Server(208, 16, "Invalid object name 't'.")));
    EXPECT_TRUE(IsErrorMessage(Server(50000, 11, "raised")));
    EXPECT_FALSE(IsErrorMessage(Server(0, 10, "printed")));
    EXPECT_TRUE(IsErrorMessage(Library(SYBEICONVI, 4, "Some character(s) could not be converted")));
    EXPECT_FALSE(IsErrorMessage(Library(SYBESMSG, 5, "General SQL Server error")));
    EXPECT_FALSE(IsErrorMessage(Library(SYBEVERDOWN, 3, "TDS version downgraded")));
}

}  // namespace
}  // namespace drivers::freetds
