// The connection dialog against the test servers, used as a person would: connect,
// fail, and create a database the server does not have.
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "ConnectionDialogFixture.h"
#include "QdCatalog.h"
#include "ServerDescriptions.h"
#include "TestServers.h"
#include "data/StringList.h"

namespace {

using apptest::DialogConnection;
using connectiontest::ConnectionDialogTest;

// `name` becomes the suffix of each instantiated test's name (see the generator below) and is what
// PrintTo shows.
struct ServerCase {
    const char* name;
    TQdDatabaseType kind;
};
// Makes gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

// Any kind other than PostgreSql and MySql falls to the default, so dtFirebirdd gets the Firebird
// settings.
const testsupport::ServerSettings& ServerOf(TQdDatabaseType kind) {
    switch (kind) {
        case dtPostgreSql: return testsupport::PostgreSql();
        case dtMySql: return testsupport::MariaDb();
        default: return testsupport::Firebird();
    }
}

// Same mapping as ServerOf. The database it returns is used as one that already exists on that
// server.
std::string NewDatabase(TQdDatabaseType kind) {
    switch (kind) {
        case dtPostgreSql: return testsupport::NewPostgreSqlDatabase("dialog");
        case dtMySql: return testsupport::NewMariaDbDatabase("dialog");
        default: return testsupport::NewFirebirdDatabase("dialog");
    }
}

// A database name, or file, that does not exist yet, where the server may make it.
std::string MissingDatabase(TQdDatabaseType kind) {
    // A real database is made first so the new name is one the server accepts. For example, a
    // server database "dialog_5" gives "dialog_5_new".
    const std::string beside = NewDatabase(kind);
    if (kind != dtFirebirdd) return beside + "_new";
    // For dtFirebirdd the database is a file path. The new file goes in the same folder, with
    // "new_" before the file name, so "/d/dialog.fdb" gives "/d/new_dialog.fdb".
    const std::filesystem::path path(beside);
    return (path.parent_path() / ("new_" + path.filename().string())).string();
}

DialogConnection ConnectionTo(TQdDatabaseType kind, const std::string& database) {
    const testsupport::ServerSettings& server = ServerOf(kind);
    // Fields in declaration order: kind, a value left empty with std::nullopt, host, port,
    // database, user, password, and a last member left default.
    return {kind, std::nullopt, server.host, server.port, database, server.user, server.password, {}};
}

std::vector<std::string> Tables(TQdDbConnectionInfo& info) {
    const std::unique_ptr<TStringList> names = GetTablenames(info);
    std::vector<std::string> lower;
    // `name` is a copy, so lower-casing it leaves the list untouched.
    for (std::string name : *names) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127. Lower-casing
        // makes the expected names match whatever case the server reports.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        lower.push_back(name);
    }
    return lower;
}

using ShownDialogs = std::vector<apptest::ShownDialog>;

class ConnectionToServer : public ConnectionDialogTest, public ::testing::WithParamInterface<ServerCase> {
protected:
    // Keeps only the confirmation boxes, in the order they were shown.
    ShownDialogs Questions() const {
        ShownDialogs questions;
        for (const apptest::ShownDialog& shown : dialogs_.shown)
            if (shown.kind == apptest::ShownDialog::Confirm) questions.push_back(shown);
        return questions;
    }
};

// The happy path: accepted, connected to the typed database, no message box at all, and exactly
// one entry written to the recent file.
TEST_P(ConnectionToServer, ADatabaseThatExistsOpensClosesTheDialogAndIsRemembered) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string database = NewDatabase(kind);
    const int result = Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, ConnectionTo(kind, database)); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(info_.Connected());
    EXPECT_EQ(info_.Database(), database);
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(SavedRecentConnections()->Count(), 1);
}

TEST_P(ConnectionToServer, AWrongPasswordIsToldTwiceKeepsTheDialogOpenAndIsRemembered) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string database = NewDatabase(kind);
    DialogConnection connection = ConnectionTo(kind, database);
    connection.password = "Wr0ng-Secret-77";
    const int result = Show([&](TConnectionForm& form) {
        apptest::ConnectDialog(form, connection);
        EXPECT_TRUE(form.isVisible());
        // The failed attempt is already in the list box while the dialog is still open.
        EXPECT_EQ(RecentCaptions().size(), 1u);
        form.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    const std::vector<QString> messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_FALSE(messages[0].isEmpty());
    // The second message repeats the first after a fixed prefix and CRLF. The loop below checks
    // that neither message echoes the typed password.
    EXPECT_EQ(messages[1], "Error connecting to server/database\r\n" + messages[0]);
    for (const QString& text : messages) EXPECT_FALSE(text.contains("Wr0ng-Secret-77")) << text.toStdString();
    // A failed attempt is still saved to the recent file.
    EXPECT_EQ(SavedRecentConnections()->Count(), 1);
}

// After a creation the description must be on the new database: its schema is the new
// database's, not one left by an earlier attempt on another database.
TEST_P(ConnectionToServer, AMissingDatabaseAnsweredYesIsCreatedAndItsTablesAreListed) {
    // `other` gets a table so that a schema left over from it would show up in the table list at
    // the end.
    const TQdDatabaseType kind = GetParam().kind;
    const std::string other = NewDatabase(kind);
    testsupport::RunOnServer(kind, ServerOf(kind), other, {"CREATE TABLE made_elsewhere (id INTEGER)"});
    const std::string database = MissingDatabase(kind);
    DialogConnection failing = ConnectionTo(kind, other);
    failing.password = "not the password";
    // Answers the first and only expected confirmation with yes. The failed attempt before it must
    // not ask anything, as the count of one below checks.
    dialogs_.confirmAnswers = {true};
    const int result = Show([&](TConnectionForm& form) {
        apptest::ConnectDialog(form, failing);
        ASSERT_TRUE(form.isVisible());
        apptest::ConnectDialog(form, ConnectionTo(kind, database));
    });
    ASSERT_EQ(result, QDialog::Accepted);
    const ShownDialogs questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, "Info");
    EXPECT_EQ(questions[0].text,
              QString::fromStdString("\"" + database + "\" doesn't exsit. Would you like to create it?"));
    EXPECT_EQ(info_.Database(), database);

    // The table is made after the dialog closes. Only a description that really points at the new
    // database lists exactly "made_here".
    testsupport::RunOnServer(kind, ServerOf(kind), database, {"CREATE TABLE made_here (id INTEGER)"});
    EXPECT_EQ(Tables(info_), std::vector<std::string>{"made_here"});
}

// Answering no does not stop the connection attempt: the name is tried as typed, two messages
// follow, and the typed name stays in the description.
TEST_P(ConnectionToServer, AMissingDatabaseAnsweredNoIsTriedAsTypedAndFails) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string database = MissingDatabase(kind);
    dialogs_.confirmAnswers = {false};
    const int result = Show([&](TConnectionForm& form) {
        apptest::ConnectDialog(form, ConnectionTo(kind, database));
        EXPECT_TRUE(form.isVisible());
        form.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_FALSE(info_.Connected());
    EXPECT_EQ(info_.Database(), database);
}

// The lambda names each instance after ServerCase::name, for example
// Servers/ConnectionToServer.X/MariaDb.
INSTANTIATE_TEST_SUITE_P(Servers, ConnectionToServer,
                         ::testing::Values(ServerCase{"PostgreSql", dtPostgreSql}, ServerCase{"MariaDb", dtMySql},
                                           ServerCase{"Firebird", dtFirebirdd}),
                         [](const auto& info) { return std::string(info.param.name); });

// A schema filled in for one kind must not follow the description into the next attempt
// of another kind.
TEST_F(ConnectionDialogTest, ASchemaLeftByAFailedAttemptOfAnotherKindIsNotKept) {
    // The first attempt is PostgreSql with a bad password; the second is MariaDb on a database
    // holding only "mine".
    const std::string database = testsupport::NewMariaDbDatabase("dialog");
    testsupport::RunOnServer(dtMySql, testsupport::MariaDb(), database, {"CREATE TABLE mine (id INTEGER)"});
    DialogConnection postgres = ConnectionTo(dtPostgreSql, testsupport::PostgreSql().database);
    postgres.password = "not the password";
    const int result = Show([&](TConnectionForm& form) {
        apptest::ConnectDialog(form, postgres);
        ASSERT_TRUE(form.isVisible());
        apptest::ConnectDialog(form, ConnectionTo(dtMySql, database));
    });
    ASSERT_EQ(result, QDialog::Accepted);
    // For this MariaDb connection the schema is expected to be the database name, not anything
    // taken from the PostgreSql attempt.
    EXPECT_EQ(info_.Schema(), database);
    EXPECT_EQ(Tables(info_), std::vector<std::string>{"mine"});
}

}  // namespace
