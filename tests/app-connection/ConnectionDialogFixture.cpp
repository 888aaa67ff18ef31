/*
 * Runs a connection dialog modally from a test and reads or seeds the recent-connections file the
 * dialog uses. Show queues a callback for the next modal window and then blocks in ShowModalFor.
 * The callback runs inside that modal loop, does the test's steps and must close the dialog. The
 * other helpers read the list box on the form, or load and save the recent file at
 * RecentConnectionsFileName().
 */
#include "ConnectionDialogFixture.h"

#include <QApplication>

namespace connectiontest {

int ConnectionDialogTest::Show(TQdDbConnectionInfo& info, const std::function<void(TConnectionForm&)>& action) {
    // `action` is captured by reference. This holds because ShowModalFor below does not return
    // until the callback has run and the dialog is closed.
    apptest::OnNextModal([this, &action](QDialog&) {
        // Focus moves inside the active window only, as it does for a person.
        form_.activateWindow();
        // Lets the activation take effect before the action types or clicks. Without it,
        // keystrokes could land outside the dialog.
        QApplication::processEvents();
        action(form_);
    });
    // Blocks until the action closes the dialog, and returns the modal result (QDialog::Accepted
    // or Rejected).
    return form_.ShowModalFor(info);
}

std::vector<std::string> ConnectionDialogTest::RecentCaptions() {
    auto& list = Get<QListWidget>("lstRecentConnections");
    std::vector<std::string> captions;
    // Row order, so index 0 is the top entry of the list box.
    for (int i = 0; i < list.count(); ++i) captions.push_back(list.item(i)->text().toStdString());
    return captions;
}

std::unique_ptr<TQdDbConnectionInfos> ConnectionDialogTest::SavedRecentConnections() const {
    auto saved = std::make_unique<TQdDbConnectionInfos>(true);
    // Reads the same path the dialog writes, so the result reflects only what has reached the
    // file.
    saved->LoadFromFile(RecentConnectionsFileName(), false);
    return saved;
}

std::unique_ptr<TQdDbConnectionInfo> ConnectionDialogTest::SqliteEntry(const std::string& path) {
    auto entry = std::make_unique<TQdDbConnectionInfo>(false);
    entry->SetDbType(dtSQLite);
    entry->SetDatabase(path);
    return entry;
}

void ConnectionDialogTest::SaveRecentConnections(const std::vector<std::string>& sqlitePaths) const {
    TQdDbConnectionInfos entries(true);
    // Entries keep the order of `sqlitePaths`, so the first path becomes the first saved entry.
    for (const std::string& path : sqlitePaths) entries.Add(SqliteEntry(path));
    entries.SaveToFile(RecentConnectionsFileName());
}

}  // namespace connectiontest
