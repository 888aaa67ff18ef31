// A failed create keeps its secrets; refused values leave their statement usable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FirebirdTestDatabase.h"

namespace {

using firebirdtest::Access;
using ::testing::HasSubstr;

// Returns the text of the DriverError thrown by Open and checks that the connection is left
// closed. An Open that succeeds is reported as a failure and yields an empty string.
std::string OpenError(const drivers::ConnectParams& params) {
    auto connection = drivers::firebird::CreateConnection();
    try {
        connection->Open(params);
    } catch (const drivers::DriverError& e) {
        EXPECT_FALSE(connection->IsOpen());
        return e.what();
    }
    ADD_FAILURE() << "opened " << params.database;
    return {};
}

// The folder does not exist, so the server cannot create the file. The error must still name the
// path but must not echo the password taken from the CreateNewDatabase statement.
TEST(FirebirdErrors, AFailedCreateNeverShowsThePassword) {
    drivers::ConnectParams params = firebirdtest::Params(Access::Server, "/no/such/folder/new.fdb");
    params.properties.emplace_back("CreateNewDatabase", firebirdtest::CreateStatement(params));
    const std::string message = OpenError(params);
    EXPECT_THAT(message, HasSubstr("/no/such/folder/new.fdb"));
    EXPECT_THAT(message, ::testing::Not(HasSubstr(params.password)));

    // A malformed statement is quoted back near the error, password and all.
    params = firebirdtest::Params(Access::Embedded, firebirdtest::NewDatabasePath(Access::Embedded, "never"));
    // The PASSWORD literal is given twice, which makes a syntax error. "Sec" starts both Sec''ret
    // as written and Sec'ret unescaped, so the check catches either form leaking.
    params.properties = {
        {"CreateNewDatabase", "CREATE DATABASE '" + params.database + "' PASSWORD 'Sec''ret' 'Sec''ret'"}};
    const std::string malformed = OpenError(params);
    EXPECT_THAT(malformed, HasSubstr("Token unknown"));
    EXPECT_THAT(malformed, ::testing::Not(HasSubstr("Sec")));
}

// Every refused Execute must leave the prepared statement reusable. After a value too long, a
// NULL, an extra parameter and a 40,000-byte string, "abc" still inserts exactly one row.
TEST(FirebirdErrors, RefusedValuesLeaveTheStatementUsable) {
    auto connection = firebirdtest::OpenNewDatabase(Access::Embedded, "badvalues");
    connection->Execute("CREATE TABLE t (v VARCHAR(3) NOT NULL)");
    auto insert = connection->Prepare("INSERT INTO t VALUES (?)");
    EXPECT_THROW(insert->Execute({"four"}), drivers::DriverError);      // too long
    EXPECT_THROW(insert->Execute({TVariant()}), drivers::DriverError);  // NOT NULL
    EXPECT_THROW(insert->Execute({"a", "b"}), drivers::DriverError);    // one too many
    EXPECT_THROW(insert->Execute({std::string(40000, 'x')}), drivers::DriverError);
    EXPECT_EQ(insert->Execute({"abc"}), 1);
    EXPECT_EQ(firebirdtest::Scalar(*connection, "SELECT v FROM t"), TVariant("abc"));

    connection->Execute("CREATE TABLE small (n SMALLINT)");
    auto small = connection->Prepare("INSERT INTO small VALUES (?)");
    // 40000 is past SMALLINT's maximum of 32767, while -32768 is its exact minimum and must be
    // stored unchanged.
    EXPECT_THROW(small->Execute({int64_t{40000}}), drivers::DriverError);  // past SMALLINT
    EXPECT_EQ(small->Execute({int64_t{-32768}}), 1);
    EXPECT_EQ(firebirdtest::Scalar(*connection, "SELECT n FROM small"), TVariant(int64_t{-32768}));
}

// Malformed UTF-8 for a UTF8 text blob is refused in the same words, whichever way its
// length sends it, and the statement goes on.
TEST(FirebirdErrors, MalformedUtf8ForATextBlobIsRefusedAlikeAtAnyLength) {
    auto connection = firebirdtest::OpenNewDatabase(Access::Embedded, "badtext");
    connection->Execute("CREATE TABLE memos (memo BLOB SUB_TYPE TEXT)");
    auto insert = connection->Prepare("INSERT INTO memos VALUES (?)");
    // Joins the message and code as "text [code]" so that two refusals compare as whole strings. A
    // value that is accepted fails the test and gives an empty string.
    auto refusal = [&](const std::string& text) {
        try {
            insert->Execute({text});
        } catch (const drivers::DriverError& e) {
            return std::string(e.what()) + " [" + e.Code() + "]";
        }
        ADD_FAILURE() << "took " << text.size() << " bytes";
        return std::string();
    };
    // cut short, a surrogate, overlong, beyond U+10FFFF, a stray continuation byte
    for (const std::string bad : {"ab\xC3", "\xED\xA0\x80", "\xC0\x80", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\x80"}) {
        const std::string shortOne = refusal(bad);
        EXPECT_THAT(shortOne, HasSubstr("Malformed string"));
        // Prefixing 40,000 ASCII bytes changes only the length, so the message and code must equal
        // the short refusal exactly.
        EXPECT_EQ(refusal(std::string(40000, 'a') + bad), shortOne);
    }
    // Only this row is stored: the twelve refused attempts (six bad strings, short and long) added
    // nothing.
    EXPECT_EQ(insert->Execute({"fine"}), 1);
    EXPECT_EQ(firebirdtest::Scalar(*connection, "SELECT COUNT(*) FROM memos"), TVariant(int64_t{1}));
}

}  // namespace
