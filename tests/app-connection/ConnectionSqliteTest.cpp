// SQLite files through the connection dialog on both engines: the database is a path,
// and answering the create question decides whether a file is made.
#include <filesystem>

#include "ConnectionDialogFixture.h"
#include "QdCatalog.h"
#include "SqliteTestDatabase.h"
#include "data/StringList.h"

namespace {

using apptest::DialogConnection;
using connectiontest::ConnectionDialogTest;

// Each test runs once per engine; GetParam() is the engine the dialog is set to.
class ConnectionToSqlite : public ConnectionDialogTest, public ::testing::WithParamInterface<TQdDatabaseEngineType> {
protected:
    // SQLite needs only kind, engine and the file path. The other connection fields keep their
    // defaults.
    DialogConnection FileConnection(const std::string& path) const {
        DialogConnection connection;
        connection.kind = dtSQLite;
        connection.engine = GetParam();
        connection.database = path;
        return connection;
    }
};

TEST_P(ConnectionToSqlite, AnExistingFileOpensWithoutAQuestion) {
    const testsupport::SqliteTestDatabase file("shop.db");
    // The table exists before the dialog opens, so the table count of 1 proves the existing file
    // was opened and not a new one.
    file.Run({"CREATE TABLE orders (id INTEGER)"});
    const int result = Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, FileConnection(file.Path())); });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(info_.DbEngineType(), GetParam());
    // The schema is the file name alone, without its folder.
    EXPECT_EQ(info_.Schema(), "shop.db");
    EXPECT_EQ(GetTablenames(info_)->Count(), 1);
}

TEST_P(ConnectionToSqlite, AMissingFileAnsweredYesBecomesAnEmptyDatabase) {
    const std::string path = temp_.File("new.db");
    // The single scripted yes answers the create question; the one shown dialog counted below is
    // that question.
    dialogs_.confirmAnswers = {true};
    const int result = Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, FileConnection(path)); });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // Creating a table through info_ shows the description can be used on the file it made.
    ExecuteSql("CREATE TABLE made_here (id INTEGER)", info_);
    EXPECT_EQ(GetTablenames(info_)->Count(), 1);
}

// A mistyped path must neither become a stray new file nor be taken for the file meant.
TEST_P(ConnectionToSqlite, AMissingFileAnsweredNoIsNotMadeAndTheDialogSaysSo) {
    const std::string path = temp_.File("mistyped.db");
    dialogs_.confirmAnswers = {false};
    const int result = Show([&](TConnectionForm& form) {
        apptest::ConnectDialog(form, FileConnection(path));
        EXPECT_TRUE(form.isVisible());
        form.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::vector<QString> messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The first message names the mistyped path, so the user can see which file was not found.
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(path))) << messages[0].toStdString();
}

TEST_P(ConnectionToSqlite, AFileInAFolderThatDoesNotExistIsNotCreated) {
    const std::string path = temp_.File("no-such-folder/new.db");
    // The answer is yes, yet the file cannot be made in a missing folder. The folder itself must
    // not be created either.
    dialogs_.confirmAnswers = {true};
    Show([&](TConnectionForm& form) {
        apptest::ConnectDialog(form, FileConnection(path));
        EXPECT_TRUE(form.isVisible());
        form.reject();
    });
    EXPECT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(temp_.File("no-such-folder")));
}

// The names "SqlDb" and "Zeos" end each instance name.
INSTANTIATE_TEST_SUITE_P(BothEngines, ConnectionToSqlite, ::testing::Values(deSqlDB, deZeos),
                         [](const auto& info) { return std::string(info.param == deSqlDB ? "SqlDb" : "Zeos"); });

}  // namespace
