#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "ImportServerDataFormU.h"
#include "QdDatabaseTypes.h"
#include "Startup.h"

class QDialog;

namespace apptest {

class ShopDatabase;

// How a person enters `database` in the connection dialog.
DialogConnection ConnectionOf(const ShopDatabase& database);

// What the report form showed after a single-table run.
struct ShownReport {
    bool shown = false;
    QString header;
    QStringList lines;
};

// The program's forms as start-up makes them, in a temporary folder of the test's own,
// with every message box and file dialog scripted; the window is driven as a person would.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    TImportServerDataForm& Window() { return forms_->MainForm(); }
    template <typename Widget>
    Widget& Get(const char* name) {
        auto* widget = Window().findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }

    void Click(const char* button);
    void SetDestination(const DialogConnection& side);
    void SetSource(const DialogConnection& side);
    // The destination, then the source, each failing the test when the window showed an error.
    void SetSides(const ShopDatabase& destination, const ShopDatabase& source);
    // Picks the entry of `text` from the box's list.
    void Pick(const char* box, const QString& text);
    // Types `text` into the box, key by key, after emptying it.
    void TypeInto(const char* box, const QString& text);
    // Ticks the entries named in a check-list box.
    void Tick(const char* list, const QStringList& names);
    QStringList Entries(const char* box);
    QStringList ListLines(const char* list);
    QStringList TickedEntries(const char* list);
    // "&Import" on the page of `pageIndex`, waiting for the report form of a single-table run.
    ShownReport ImportAndReadReport();
    void Import(int pageIndex);

    ScratchTempDir temp_;
    ScriptedDialogs dialogs_;

private:
    std::unique_ptr<TApplicationForms> forms_;
};

}  // namespace apptest
