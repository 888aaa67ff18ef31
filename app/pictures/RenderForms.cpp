// tabulon_render_forms <folder>
//
// Draws the README's pictures from the program's own forms, offscreen: the main window
// with both sides set to two small SQLite databases, the connection dialog, and the SQL
// editor behind "..." with the rows of a query it ran.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ConnectionFormU.h"
#include "Dialogs.h"
#include "ImportServerDataFormU.h"
#include "KorvexCtrls.h"
#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "SqlEditor.h"
#include "Startup.h"

namespace {

// Nobody is there to answer: whatever the forms would ask is written to the console.
class ConsoleDialogs : public TDialogs {
public:
    void ShowMessage(const QString& text, const QString&) override { Print(text); }
    void ShowError(const QString& text) override { Print(text); }
    bool Confirm(const QString&, const QString& text) override {
        Print(text);
        return false;
    }
    QString OpenFileName(const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, bool) override { return {}; }

private:
    static void Print(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

void MakeDatabase(const QString& path, const std::vector<std::string>& statements) {
    QFile::remove(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtSQLite);
    info.SetDatabase(path.toStdString());
    for (const std::string& statement : statements) ExecuteSql(statement, info);
}

// Sets one side of the window to the SQLite file at `path`, through its dialog.
void SetSide(QPushButton* button, const QString& path) {
    QTimer::singleShot(100, [path] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* kind = dialog->findChild<QComboBox*>("cmbDatabaseType");
        kind->setCurrentIndex(dtSQLite);
        emit kind->activated(dtSQLite);
        dialog->findChild<QComboBox*>("cmbDatabase")->setEditText(path);
        dialog->findChild<QPushButton*>("btnAccept")->click();
    });
    button->click();
}

bool Save(QWidget& form, const QString& path) {
    form.show();
    QApplication::processEvents();
    const bool saved = form.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// Opens "..." with `sql` in the editor, runs it and saves the dialog once its rows show.
bool SaveSqlEditor(TImportServerDataForm& window, const std::string& sql, const QString& path) {
    bool saved = false;
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* tab = dialog->findChild<TKorvexTabSheet*>();
        tab->Editor()->SetText(sql);
        dialog->findChild<QAbstractButton*>("ExecuteButton")->click();
        QElapsedTimer waited;
        waited.start();
        while (tab->HasWorker() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
        saved = Save(*dialog, path);
        dialog->reject();
    });
    window.findChild<QCheckBox*>("chkCustomSql")->click();
    window.findChild<QAbstractButton*>("btnKorvex")->click();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tabulon_render_forms <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The pictures show no one's recent connections: the dialog's file goes to a folder of its own.
    const QString scratch = QDir::temp().filePath("tabulon-pictures");
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    qputenv("TMPDIR", scratch.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto application = StartApplication(argc, argv);
    ConsoleDialogs dialogs;
    SetDialogs(&dialogs);

    // Short names read better in the pictures: the files are opened from their own folder.
    QDir::setCurrent(scratch);
    const QString destination = "warehouse.db";
    const QString source = "shop.db";
    const std::vector<std::string> tables = {
        "CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name VARCHAR(40), City VARCHAR(40), Phone VARCHAR(20))",
        "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, CustomerId INTEGER REFERENCES Customers(Id), Total INTEGER)"};
    MakeDatabase(destination, tables);
    std::vector<std::string> sourceTables = tables;
    sourceTables.push_back("CREATE TABLE Suppliers (Id INTEGER PRIMARY KEY, Name VARCHAR(40))");
    // Rows for the SQL editor's picture to show.
    sourceTables.push_back(
        "INSERT INTO Customers VALUES (1, 'Ada Lovelace', 'London', '555-0101'), (2, 'Carl Gauss', 'Brunswick', "
        "'555-0102'), (3, 'Emmy Noether', 'Erlangen', '555-0103')");
    sourceTables.push_back(
        "INSERT INTO Orders VALUES (10, 1, 12500), (11, 2, 4300), (12, 1, 990), (13, 3, 27800), (14, 2, 15020)");
    MakeDatabase(source, sourceTables);

    bool saved = true;
    {
        TApplicationForms forms;
        TImportServerDataForm& window = forms.MainForm();
        window.show();
        SetSide(window.findChild<QPushButton*>("btnDestCon"), destination);
        SetSide(window.findChild<QPushButton*>("btnSetDbInfo"), source);
        saved = Save(window, QDir(folder).filePath("main-window.png")) && saved;
        saved = SaveSqlEditor(window,
                              "SELECT c.Name, c.City, o.Id, o.Total\nFROM Customers c\n"
                              "JOIN Orders o ON o.CustomerId = c.Id\nORDER BY o.Total DESC",
                              QDir(folder).filePath("sql-editor.png")) &&
                saved;

        TConnectionForm& dialog = ConnectionForm();
        auto* kind = dialog.findChild<QComboBox*>("cmbDatabaseType");
        kind->setCurrentIndex(dtPostgreSql);
        emit kind->activated(dtPostgreSql);
        dialog.findChild<QComboBox*>("cmbServerName")->setEditText("db.example.org");
        dialog.findChild<QComboBox*>("cmbDatabase")->setEditText("warehouse");
        saved = Save(dialog, QDir(folder).filePath("connection-dialog.png")) && saved;
        dialog.hide();
    }
    SetDialogs(nullptr);
    QDir::setCurrent(QDir::tempPath());
    QDir(scratch).removeRecursively();
    return saved ? 0 : 1;
}
