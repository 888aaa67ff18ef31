// The connection dialog's recent connections, made with SQLite files: what is added and
// when, the cap of nine, choosing, deleting and clearing entries, and unreadable files.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ConnectionDialogFixture.h"
#include "QdCryptorEngine.h"

namespace {

using apptest::DialogConnection;
using connectiontest::ConnectionDialogTest;

// Each test works on SQLite files in the test's own temporary folder and inspects the recent file
// through the fixture.
class RecentConnections : public ConnectionDialogTest {
protected:
    // A file that exists, so that connecting to it needs no question.
    std::string NewFile(const std::string& name) const {
        const std::string path = temp_.File(name);
        // Creates a zero-length file. SQLite opens an empty file as an empty database, so
        // connecting needs no create question.
        std::ofstream(path).close();
        return path;
    }
    // Only kind and path are set; every other field keeps the DialogConnection default.
    static DialogConnection FileConnection(const std::string& path) {
        DialogConnection connection;
        connection.kind = dtSQLite;
        connection.database = path;
        return connection;
    }
    // Uses info_, so calls in one test share the same description.
    int ConnectTo(const std::string& path) {
        return Show([&](TConnectionForm& form) { apptest::ConnectDialog(form, FileConnection(path)); });
    }
    void ClickEntry(int row) {
        auto& list = Get<QListWidget>("lstRecentConnections");
        const QRect place = list.visualItemRect(list.item(row));
        // Clicks reach list items through the viewport, at the centre of the row's rectangle.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place.center());
    }
    // Reloads the file on each call, so the result is whatever the dialog has saved so far.
    std::vector<std::string> SavedDatabases() const {
        std::vector<std::string> databases;
        const auto saved = SavedRecentConnections();
        for (int i = 0; i < saved->Count(); ++i) databases.push_back(saved->Items(i).Database());
        return databases;
    }
};

TEST_F(RecentConnections, TenConnectionsKeepTheNineAddedLast) {
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back(NewFile("db" + std::to_string(i) + ".db"));
        // A fresh description per dialog, so each attempt is a new connection and not info_
        // reused.
        TQdDbConnectionInfo info(true);
        ASSERT_EQ(
            Show(info, [&](TConnectionForm& form) { apptest::ConnectDialog(form, FileConnection(paths.back())); }),
            QDialog::Accepted);
    }
    // Ten attempts against a cap of nine drop only the first. The other nine stay, oldest first,
    // so new entries go at the end.
    EXPECT_EQ(SavedDatabases(), std::vector<std::string>(paths.begin() + 1, paths.end()));
}

TEST_F(RecentConnections, TheSameConnectionAgainAddsNothingWhateverTheEngine) {
    const std::string first = NewFile("first.db"), second = NewFile("second.db");
    ConnectTo(first);
    ConnectTo(second);
    DialogConnection again = FileConnection(first);
    // Same file but another engine. The check below expects no third entry, so the engine does not
    // make an entry different.
    again.engine = deZeos;
    TQdDbConnectionInfo info(true);
    Show(info, [&](TConnectionForm& form) { apptest::ConnectDialog(form, again); });
    EXPECT_EQ(SavedDatabases(), (std::vector<std::string>{first, second}));
}

// The list box must never show, or let the user pick, an entry the cap has removed.
TEST_F(RecentConnections, AFailedAttemptIsRememberedAndTheListShowsWhatIsLeft) {
    std::vector<std::string> paths;
    // Nine saved entries fill the cap before the dialog opens.
    for (int i = 0; i < 9; ++i) paths.push_back(NewFile("db" + std::to_string(i) + ".db"));
    SaveRecentConnections(paths);
    const std::string missing = temp_.File("missing.db");
    dialogs_.confirmAnswers = {false};
    Show([&](TConnectionForm& form) {
        ASSERT_EQ(RecentCaptions().size(), 9u);
        apptest::ConnectDialog(form, FileConnection(missing));
        ASSERT_TRUE(form.isVisible());
        const std::vector<std::string> captions = RecentCaptions();
        ASSERT_EQ(captions.size(), 9u);
        // A caption is server, a backslash, then database. SQLite has no server, so it reads "\" +
        // path. The failed tenth attempt pushed paths[0] out and went last.
        EXPECT_EQ(captions.front(), "\\" + paths[1]);
        EXPECT_EQ(captions.back(), "\\" + missing);
        ClickEntry(0);
        // Row 0 must fill in paths[1], the entry now shown there, and not the removed paths[0].
        EXPECT_EQ(Get<QComboBox>("cmbDatabase").currentText().toStdString(), paths[1]);
        form.reject();
    });
    EXPECT_EQ(SavedDatabases().back(), missing);
}

TEST_F(RecentConnections, ChoosingAnEntryFillsTheFieldsWithTheDefaultsOfItsKind) {
    TQdDbConnectionInfos saved(true);
    auto entry = std::make_unique<TQdDbConnectionInfo>(false);
    entry->SetDbType(dtPostgreSql);
    entry->SetServer("pg.example");
    entry->SetDatabase("sales");
    entry->SetUsername("clerk");
    entry->SetPassword("pw");
    entry->SetPort(6543);
    saved.Add(std::move(entry));
    saved.SaveToFile(RecentConnectionsFileName());
    Show([&](TConnectionForm& form) {
        // The caption is server, a backslash, then database.
        EXPECT_EQ(RecentCaptions(), std::vector<std::string>{"pg.example\\sales"});
        // Picks SqlDb first, so choosing the entry has to set the engine back to Zeos for the
        // check below.
        Get<QComboBox>("cmbDbEngine").setCurrentIndex(deSqlDB);
        ClickEntry(0);
        EXPECT_EQ(Get<QComboBox>("cmbDatabaseType").currentText(), "PostgreSQL");
        EXPECT_EQ(Get<QComboBox>("cmbDbEngine").currentText(), "Zeos");
        EXPECT_EQ(Get<QComboBox>("cmbServerName").currentText(), "pg.example");
        EXPECT_EQ(Get<QComboBox>("cmbDatabase").currentText(), "sales");
        EXPECT_EQ(Get<QLineEdit>("txtUserName").text(), "clerk");
        EXPECT_EQ(Get<QLineEdit>("txtPassword").text(), "pw");
        EXPECT_EQ(Get<QSpinBox>("txtPort").value(), 6543);
        form.reject();
    });
}

TEST_F(RecentConnections, ADoubleClickConnectsToTheEntry) {
    const std::string path = NewFile("again.db");
    SaveRecentConnections({path});
    const int result = Show([&](TConnectionForm&) {
        auto& list = Get<QListWidget>("lstRecentConnections");
        const QPoint place = list.visualItemRect(list.item(0)).center();
        // The first click selects the row; the double click then connects and closes the dialog as
        // accepted.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, place);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(info_.DbType(), dtSQLite);
    EXPECT_EQ(info_.Database(), path);
}

TEST_F(RecentConnections, DeleteTakesTheSelectedEntryAndClearTakesThemAll) {
    const std::vector<std::string> paths = {NewFile("a.db"), NewFile("b.db"), NewFile("c.db")};
    SaveRecentConnections(paths);
    Show([&](TConnectionForm& form) {
        auto& erase = Get<QAction>("mitDelete");
        // Delete with no selection must leave all three saved entries.
        erase.trigger();  // nothing selected: nothing happens
        EXPECT_EQ(SavedDatabases().size(), 3u);
        ClickEntry(1);
        // Removes the middle entry, from the file and from the list box at once.
        erase.trigger();
        EXPECT_EQ(SavedDatabases(), (std::vector<std::string>{paths[0], paths[2]}));
        EXPECT_EQ(RecentCaptions().size(), 2u);

        // Clear empties the list box, and after the dialog the file is left with zero bytes.
        QTest::mouseClick(&Get<QLabel>("lblClearRecent"), Qt::LeftButton);
        EXPECT_TRUE(RecentCaptions().empty());
        form.reject();
    });
    std::ifstream file(RecentConnectionsFileName(), std::ios::binary);
    // Reads the whole file as bytes; it must be empty.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "");
    EXPECT_EQ(SavedRecentConnections()->Count(), 0);
}

TEST_F(RecentConnections, LinesThatCannotBeReadAreLeftOutAndTheRestIsListed) {
    const std::string kept = NewFile("kept.db");
    TQdDbConnectionInfos entries(true);
    entries.Add(SqliteEntry(kept));
    entries.SaveToFile(RecentConnectionsFileName());
    {
        std::ofstream file(RecentConnectionsFileName(), std::ios::binary | std::ios::app);
        file << "not a scrambled line\r\n"
             << TQdCryptorEngine::Encrypt("aDbType=3;aServer=x;aDatabase=y;", TQdCryptorSettings{}) << "\r\n"
             << std::string("\x00\xff\x7f binary", 10) << "\r\n";
    }
    Show([&](TConnectionForm& form) {
        // Only the good entry is listed; the other lines are dropped without a message box failing
        // the test.
        EXPECT_EQ(RecentCaptions(), std::vector<std::string>{"\\" + kept});
        form.reject();
    });
}

TEST_F(RecentConnections, AForeignFileShowsNoEntriesAndIsReplacedByTheNextAttempt) {
    // The folder may not exist yet; creating it lets the foreign file be written there.
    std::filesystem::create_directories(std::filesystem::path(RecentConnectionsFileName()).parent_path());
    {
        std::ofstream file(RecentConnectionsFileName(), std::ios::binary);
        file << "[settings]\nwidth=3\n";
    }
    const std::string path = NewFile("after.db");
    Show([&](TConnectionForm& form) {
        EXPECT_TRUE(RecentCaptions().empty());
        apptest::ConnectDialog(form, FileConnection(path));
    });
    // After one connection the file holds only the new entry; nothing of the foreign text survives
    // as an entry.
    EXPECT_EQ(SavedDatabases(), std::vector<std::string>{path});
}

// Versions before kept the file in the temporary folder itself, which all users share on
// Unix. That file is read until something is saved at the file's own place, in a folder
// of the user's alone; it is left as it was.
TEST_F(RecentConnections, TheFileAnEarlierVersionLeftIsReadUntilTheNextSave) {
    const std::string earlier = NewFile("earlier.db"), next = NewFile("next.db");
    TQdDbConnectionInfos entries(true);
    entries.Add(SqliteEntry(earlier));
    // Only the earlier location is written; the current recent file does not exist yet.
    entries.SaveToFile(EarlierRecentConnectionsFileName());
    Show([&](TConnectionForm& form) {
        EXPECT_EQ(RecentCaptions(), std::vector<std::string>{"\\" + earlier});
        apptest::ConnectDialog(form, FileConnection(next));
    });
    // The first save goes to the current place and keeps the earlier entry ahead of the new one.
    EXPECT_EQ(SavedDatabases(), (std::vector<std::string>{earlier, next}));
    Show([&](TConnectionForm& form) {
        // The second dialog reads the current file, which holds both entries.
        EXPECT_EQ(RecentCaptions().size(), 2u);
        form.reject();
    });
#ifndef _WIN32
    const auto folder = std::filesystem::path(RecentConnectionsFileName()).parent_path();
    // The current file's folder sits directly inside the earlier file's folder and grants its
    // owner everything and nobody else anything.
    EXPECT_EQ(folder.parent_path(), std::filesystem::path(EarlierRecentConnectionsFileName()).parent_path());
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    TQdDbConnectionInfos left(true);
    left.LoadFromFile(EarlierRecentConnectionsFileName(), false);
    // The earlier file still holds its single entry after the save.
    EXPECT_EQ(left.Count(), 1);
#endif
}

// Not being remembered does not undo a connection: the failure is shown and the dialog
// ends as the attempt left it, its list box showing the entries it holds.
TEST_F(RecentConnections, AFileThatCannotBeWrittenIsToldAndTheConnectionStands) {
    // A folder at the file's path means the file cannot be written.
    std::filesystem::create_directories(RecentConnectionsFileName());  // nothing can replace it
    const std::string path = NewFile("kept.db");
    const int result = Show([&](TConnectionForm&) {
        // form_ is the same dialog the callback receives.
        apptest::ConnectDialog(form_, FileConnection(path));
        // The list box still shows the entry it holds in memory, although saving it failed.
        EXPECT_EQ(RecentCaptions(), std::vector<std::string>{"\\" + path});
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(info_.Connected());
    // Exactly one error box is shown, and its text names the file that could not be written.
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_TRUE(dialogs_.Errors()[0].contains(QString::fromStdString(RecentConnectionsFileName())))
        << dialogs_.Errors()[0].toStdString();
}

}  // namespace
