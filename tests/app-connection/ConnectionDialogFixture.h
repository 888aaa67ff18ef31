#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ConnectionFormU.h"
#include "QdDbConnectionInfo.h"
#include "QdDbConnectionInfos.h"

namespace connectiontest {

// Made first, so that the application exists before any widget.
struct ApplicationReady {
    ApplicationReady() { apptest::EnsureApplication(); }
};

// A connection dialog in a temporary folder of the test's own (where its recent file
// lives), with message boxes answered from a script, and a description to edit.
class ConnectionDialogTest : public ::testing::Test {
protected:
    // Shows the dialog modally for `info` and runs `action` on it once it is open; the
    // action leaves it closed (by OK, Cancel or `form.reject()`). The modal result.
    int Show(TQdDbConnectionInfo& info, const std::function<void(TConnectionForm&)>& action);
    int Show(const std::function<void(TConnectionForm&)>& action) { return Show(info_, action); }

    template <typename Control>
    Control& Get(const char* name) {
        auto* control = form_.findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }
    // The captions of the recent list box, in order.
    std::vector<std::string> RecentCaptions();
    // The recent file as another dialog would load it.
    std::unique_ptr<TQdDbConnectionInfos> SavedRecentConnections() const;
    // A connection description of an SQLite file, as a saved entry holds it.
    static std::unique_ptr<TQdDbConnectionInfo> SqliteEntry(const std::string& path);
    void SaveRecentConnections(const std::vector<std::string>& sqlitePaths) const;

    ApplicationReady ready_;
    apptest::ScratchTempDir temp_;
    apptest::ScriptedDialogs dialogs_;
    TConnectionForm form_;
    TQdDbConnectionInfo info_{true};
};

}  // namespace connectiontest
