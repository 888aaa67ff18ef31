// The three runs behind "&Import", their progress display and their reports. A run
// executes on the GUI thread with the window disabled; the window repaints only where the
// progress steps process the pending messages.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "EditTextFormU.h"
#include "ImportServerDataFormU.h"
#include "PacedMessages.h"
#include "PacedRepaint.h"
#include "QdCatalog.h"
#include "QdDataImporter.h"
#include "QdDatabaseCloner.h"
#include "QdDbConnectionInfo.h"
#include "QdStringUtils.h"
#include "QdTableInfo.h"
#include "Startup.h"
#include "StringListText.h"
#include "TableOrder.h"
#include "ui_ImportServerDataFormU.h"

// While a run is in progress, running_ makes closeEvent refuse to close the window. Each run keeps
// its scope in braces, so the window is enabled again before any report or message appears.
class TImportServerDataForm::TRunScope {
public:
    // running_ is set before anything else, so a close request during message processing in the
    // run is already refused. The message pacer restarts with each run.
    explicit TRunScope(TImportServerDataForm& form) : form_(form) {
        form_.running_ = true;
        form_.rowMessages_->Restart();
        form_.setEnabled(false);
    }
    // Runs on a normal end and also when the importer or cloner throws, so a failure never leaves
    // the window disabled with running_ still true. running_ is cleared last.
    ~TRunScope() {
        form_.rowProgress_->Resume();
        form_.setEnabled(true);
        form_.running_ = false;
    }
    // A copy's destructor would enable the window while the original scope still runs.
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TImportServerDataForm& form_;
};

namespace {

// header goes to the report form's label, and lines are joined with newlines into its memo.
struct TReport {
    QString header;
    QStringList lines;
};

// A column left out of a table description is a loss too: its lines come last, and
// the run is not reported as a success.
TReport SingleTableReport(const TQdDataImporter& importer) {
    // Worked case: 10 rows imported, no error rows, nothing dropped gives "Import Successful" with
    // two lines. With 2 error rows the lines are separator, "Imported Rows Count: 10", separator,
    // "Error Rows Count: 2", then the two rows.
    const QString separator(44, '=');
    const QString imported = "Imported Rows Count: " + QString::number(importer.ImportedRows().Count());
    QStringList dropped;
    for (const std::string& line : importer.DroppedColumns()) dropped << ToQString(line);
    if (importer.ErrorRows().IsEmpty() && dropped.isEmpty()) return {"Import Successful", {separator, imported}};
    QStringList lines{separator, imported, separator,
                      "Error Rows Count: " + QString::number(importer.ErrorRows().Count())};
    for (const std::string& line : importer.ErrorRows()) lines << ToQString(line);
    if (!dropped.isEmpty()) lines << separator << dropped;
    return {"Imported with errors", lines};
}

// The report form is modal, so the window it covers takes no input while it is open.
void ShowReport(const TReport& report) {
    // The header and memo are overwritten on each call, so no text from an earlier report stays.
    TEditTextForm& form = EditTextForm();
    form.lblHeader()->setText(report.header);
    form.txtMemo()->setPlainText(report.lines.join('\n'));
    form.exec();
}

// "source=destination"; a third part is ignored, a missing one counts as empty.
std::unique_ptr<TQdFieldMap> FieldMapOf(const QString& line) {
    // For example, "id=ID" maps source column id to destination column ID.
    const TArrayOfString parts = Explode(line.toStdString(), '=');
    auto map = std::make_unique<TQdFieldMap>();
    if (!parts.empty()) map->SourceField = parts[0];
    if (parts.size() > 1) map->DestinationField = parts[1];
    return map;
}

// A message of thousands of failed rows would be taller than the screen: the rows go
// where they can be scrolled.
void ShowEndMessage(const QString& text, const std::vector<std::string>& lines) {
    QStringList detail;
    for (const std::string& line : lines) detail << ToQString(line);
    Dialogs().ShowMessage(text, detail.join('\n'));
}

// Returns what() as a std::string so it can be appended to.
std::string Message(const std::exception& failure) { return failure.what(); }

// The table's failure, and the rollback's own failure with it when there is one.
std::string RolledBack(TQdDatabaseCloner& cloner, std::string message) {
    // A failed rollback is appended to the message instead of thrown, so the clone loop goes on
    // with the next table or statement.
    try {
        cloner.Rollback();
    } catch (const std::exception& failure) {
        message += " (rollback failed: " + Message(failure) + ")";
    }
    return message;
}

// The destination's own spelling of a table both servers have: names match without
// regard to case, and servers that fold names answer to their own spelling only.
std::string DestinationName(const TStringList& destinationTables, const std::string& name) {
    // Example: the source's "orders" against a destination list holding "ORDERS" gives "ORDERS". A
    // name the destination lacks comes back unchanged.
    const int index = destinationTables.IndexOf(name);
    return index >= 0 ? destinationTables[index] : name;
}

// Looks only after position index, ignoring case. With names [A, B, C] at index 0, "c" gives true
// and "A" gives false, so only a table still to be created delays a foreign key.
bool ComesAfter(const QStringList& names, int index, const std::string& table) {
    const QString name = ToQString(table);
    for (int i = index + 1; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// The page picks the run: 0 single table, 1 common tables, 2 clone. Any other page does nothing.
// The editor check comes first, so no run starts on a source its statement holds.
void TImportServerDataForm::btnAcceptClick() {
    if (SourceInUseByEditor()) return;
    switch (ui->Page->currentIndex()) {
        case 0: ImportSingleTable(); break;
        case 1: ImportMultipleTables(); break;
        case 2: CloneTables(); break;
        default: break;
    }
}

// The source is checked first, so the user sees only one message even when both sides are missing.
bool TImportServerDataForm::BothSidesSet() {
    if (!SourceIsSet()) {
        Dialogs().ShowMessage("Source server not set");
        return false;
    }
    if (!DestinationIsSet()) {
        Dialogs().ShowMessage("Destination server not set");
        return false;
    }
    return true;
}

// Keeps the list's order and returns each ticked item's text.
QStringList TImportServerDataForm::TickedTables(const QListWidget& list) const {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked) names << list.item(i)->text();
    return names;
}

// names and referenced are parallel: entry i of referenced holds the tables that the foreign keys
// of names[i] point to on the source. This can include tables that were not ticked.
QStringList TImportServerDataForm::RunOrder(const QStringList& tables) {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> referenced;
    for (const QString& table : tables) {
        names.push_back(table.toStdString());
        referenced.emplace_back();
        const std::unique_ptr<TQdForeignKeys> keys = GetForeignKeys(*FSourceDbInfo, names.back());
        for (const TQdForeignKey& key : *keys) referenced.back().push_back(key.ForeignTableName);
    }
    QStringList order;
    for (const std::string& name : ParentsFirst(names, referenced)) order << ToQString(name);
    return order;
}

// Widget changes go through Change so the repainter decides when they are painted. Example: 500 of
// 2000 shows "Progress 500/2000".
void TImportServerDataForm::ImportProgress(int32_t position, int32_t total) {
    rowProgress_->Change([&] {
        ui->pbProgress->setMaximum(total);
        ui->pbProgress->setValue(position);
        ui->lblProgress->setText(QStringLiteral("Progress ") + QString::number(position) + u'/' +
                                 QString::number(total));
    });
    rowMessages_->Process();
}

// Index 0 resets the total bar, and each call adds one. For the second of three tables, B, the bar
// reads 2 and the label "Progress [B] 2/3". Events are processed so this shows before the table's
// rows are copied.
void TImportServerDataForm::StepTableProgress(const QString& table, int index, int count) {
    if (index == 0) {
        // An empty maximum would turn the bar into a busy indicator.
        ui->pbProgressTotal->setMaximum(std::max(count, 1));
        ui->pbProgressTotal->setValue(0);
    }
    ui->pbProgressTotal->setValue(ui->pbProgressTotal->value() + 1);
    ui->lblProgressTOtal->setText(QStringLiteral("Progress [%1] %2/%3").arg(table).arg(index + 1).arg(count));
    QCoreApplication::processEvents();
}

// Puts back the labels' resting texts once every table is done.
void TImportServerDataForm::EndRunProgress() {
    ui->lblProgress->setText("Progress");
    ui->lblProgressTOtal->setText("Progress Total");
}

// The checks run in this order: a mapping, then both sides, then the loaded destination table.
// Each one stops with its own message.
void TImportServerDataForm::ImportSingleTable() {
    if (ui->lstColumnsMapping->count() == 0) {
        Dialogs().ShowMessage("No column mapping");
        return;
    }
    if (!BothSidesSet()) return;
    // The run copies into the table loaded last, so the box must still show that table.
    const QString destination = ui->cmbDestObjects->currentText();
    // Letter case is ignored, so a typed "orders" passes when "Orders" is loaded.
    if (FDestinationTable == nullptr ||
        destination.compare(ToQString(FDestinationTable->Tablename()), Qt::CaseInsensitive) != 0) {
        Dialogs().ShowMessage(
            destination.isEmpty()
                ? QStringLiteral("Destionation table not set")
                : QStringLiteral("The destination table \"%1\" is not loaded: choose it from the list")
                      .arg(destination));
        return;
    }

    // Declared outside the braces so the report is shown only after the run's scope has enabled
    // the window.
    TReport report;
    {
        const TRunScope run(*this);
        TQdTableInfos sourceTables(nullptr, FSourceDbInfo.get());
        TQdTableInfo& sourceTable =
            sourceTables.AddTable(FSourceDbInfo->Schema(), ui->cmbSourceTable->currentText().toStdString(), false);
        // The custom SQL is used only while its box is ticked. Otherwise an empty text is passed.
        const std::string sourceSql = ui->chkCustomSql->isChecked() ? ui->txtCustomSQL->text().toStdString() : "";
        TQdDataImporter importer(FSourceDbInfo.get(), FDestinationDbInfo.get(), sourceSql);
        importer.SetDestinationTable(FDestinationTable);
        importer.SetSourceTable(&sourceTable);
        importer.SetOnProgress([this](int32_t position, int32_t total) { ImportProgress(position, total); });
        for (int i = 0; i < ui->lstColumnsMapping->count(); ++i)
            importer.AddMapping(FieldMapOf(ui->lstColumnsMapping->item(i)->text()));
        importer.Execute(ui->chkApplyUpdatesForeachRow->isChecked());

        ui->pbProgress->setValue(0);
        // A single-table run counts as one step on the total bar.
        ui->pbProgressTotal->setValue(1);
        EndRunProgress();
        report = SingleTableReport(importer);
    }
    ShowReport(report);
}

void TImportServerDataForm::ImportMultipleTables() {
    if (!BothSidesSet()) return;
    // Errors from every table are collected, and the run goes on past a table that reports failed
    // rows.
    std::vector<std::string> errors;
    {
        const TRunScope run(*this);
        const QStringList names = RunOrder(TickedTables(*ui->chkCommonTables));
        // The destination's table names are read once for the whole run, not per table.
        const std::unique_ptr<TStringList> destinationTables = GetTablenames(*FDestinationDbInfo);
        TQdTableInfos sources(nullptr, FSourceDbInfo.get());
        TQdTableInfos destinations(nullptr, FDestinationDbInfo.get());
        // One importer serves every table. Its mappings are cleared and rebuilt for each one.
        TQdDataImporter importer(FSourceDbInfo.get(), FDestinationDbInfo.get(), "");
        for (int i = 0; i < names.size(); ++i) {
            StepTableProgress(names[i], i, names.size());
            const std::string name = names[i].toStdString();
            TQdTableInfo& source = sources.AddTable(FSourceDbInfo->Schema(), name, false);
            TQdTableInfo& destination =
                destinations.AddTable(FDestinationDbInfo->Schema(), DestinationName(*destinationTables, name), false);
            importer.SetDestinationTable(&destination);
            importer.SetSourceTable(&source);
            importer.SetOnProgress([this](int32_t position, int32_t total) { ImportProgress(position, total); });
            importer.ClearMappings();
            // Only columns the destination also has are mapped. Source id, name, extra against
            // destination id, name gives id=id and name=name.
            for (int f = 0; f < source.AllFields().Count(); ++f) {
                const std::string& column = source.AllFields()[f].FieldName;
                if (destination.FieldInfoByName(column) == nullptr) continue;
                auto map = std::make_unique<TQdFieldMap>();
                map->SourceField = map->DestinationField = column;
                importer.AddMapping(std::move(map));
            }
            importer.Execute(ui->chkApplyUpdatesForeachRow->isChecked());
            for (const std::string& line : importer.ErrorRows()) errors.push_back(line);
            for (const std::string& line : importer.DroppedColumns()) errors.push_back(line);
            ui->pbProgress->setValue(0);
            // The importer lets go of both descriptions before they are removed from their
            // collections.
            importer.SetSourceTable(nullptr);
            importer.SetDestinationTable(nullptr);
            sources.Remove(&source);
            destinations.Remove(&destination);
        }
        EndRunProgress();
    }
    // The total bar is reset only on success, so after errors it shows how far the run got.
    if (errors.empty()) {
        ui->pbProgressTotal->setValue(0);
        Dialogs().ShowMessage("Import successful");
    } else {
        ShowEndMessage("Imported with errors: ", errors);
    }
}

// Tables are created parents first. A foreign key to a table created later in the run
// (tables that reference each other) is added once every table exists.
void TImportServerDataForm::CloneTables() {
    if (!BothSidesSet()) return;
    // The options are read before the window is disabled for the run.
    const bool generateScript = ui->rbGenerateScript->isChecked();
    const bool createConstraints = ui->chkCreateConstraints->isChecked();
    std::vector<std::string> errors;
    QStringList scripts;
    QStringList names;
    {
        const TRunScope run(*this);
        names = RunOrder(TickedTables(*ui->chkCommonTables1));
        TQdTableInfos sources(nullptr, FSourceDbInfo.get());
        // One cloner creates every table of the run on the destination.
        TQdDatabaseCloner cloner(*FDestinationDbInfo, FDestinationDbInfo->Database());
        std::vector<std::string> laterKeys;
        for (int i = 0; i < names.size(); ++i) {
            StepTableProgress(names[i], i, names.size());
            TQdTableInfo& source = sources.AddTable(FSourceDbInfo->Schema(), names[i].toStdString(), true);
            // A foreign key to a table later in names is left out here and added after the loop.
            const TQdCreatedLater createdLater = [&names, i](const std::string& table) {
                return ComesAfter(names, i, table);
            };
            try {
                // In script mode nothing is executed on the destination. Each script is collected
                // with a " " entry after it, and the scripts are shown with the table names at the
                // end.
                if (generateScript)
                    scripts << ToQString(cloner.GenerateScript(source, createConstraints, true, createdLater)) << " ";
                else
                    cloner.CloneTable(source, createConstraints, true, createdLater);
                // Deferred keys are gathered only when constraints are created.
                if (createConstraints)
                    for (std::string& statement : cloner.LaterForeignKeys(source, createdLater))
                        laterKeys.push_back(std::move(statement));
                for (std::string& line : source.DroppedColumnLines()) errors.push_back(std::move(line));
                ui->pbProgress->setValue(0);
            } catch (const std::exception& failure) {
                // A failing table is rolled back and recorded, and the loop moves on. Removal
                // comes after the try, so the description is released either way.
                errors.push_back(RolledBack(cloner, Message(failure)));
            }
            sources.Remove(&source);
        }
        // Every table exists by now. In script mode the deferred keys are appended to the scripts,
        // and otherwise they are executed one by one.
        for (const std::string& statement : laterKeys) {
            if (generateScript) {
                scripts << ToQString(statement) << " ";
                continue;
            }
            try {
                ExecuteSql(statement, *FDestinationDbInfo);
            } catch (const std::exception& failure) {
                errors.push_back(RolledBack(cloner, Message(failure)));
            }
        }
        EndRunProgress();
    }
    // If there are any errors, the script view is not shown and the bar keeps its count.
    if (!errors.empty()) {
        ShowEndMessage("Cloned with errors: ", errors);
        return;
    }
    ui->pbProgressTotal->setValue(0);
    if (generateScript)
        ShowScriptView(scripts, names);
    else
        Dialogs().ShowMessage("Clone successful");
}
