// The column mapping of the single-table copy, its files, and the table lists' "Select All".
#include <QComboBox>
#include <QListWidget>

#include "Dialogs.h"
#include "ImportServerDataFormU.h"
#include "MappingFile.h"
#include "ui_ImportServerDataFormU.h"

namespace {

// ".map" is the default extension of a saved mapping, so the filter shows it beside ".mapp".
const char kMappingFilter[] = "Mapping File|*.mapp;*.map|All Files|*.*";
const char kMappingExtension[] = ".map";

QStringList Lines(const QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

void CheckAll(QListWidget* list, bool ticked) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

void TImportServerDataForm::AutoMapColumns() {
    ui->lstColumnsMapping->clear();
    for (int i = 0; i < ui->cmbSourceColumns->count(); ++i) {
        const QString column = ui->cmbSourceColumns->itemText(i);
        if (ui->cmbDestColumns->findText(column, Qt::MatchFixedString) >= 0)
            ui->lstColumnsMapping->addItem(column + "=" + column);
    }
}

// The source side is the user's: a column, a constant such as "getdate()", or nothing.
void TImportServerDataForm::btnAddMapping1Click() {
    if (ui->cmbDestColumns->currentIndex() < 0) return;
    ui->lstColumnsMapping->addItem(ui->cmbSourceColumns->currentText() + "=" + ui->cmbDestColumns->currentText());
}

void TImportServerDataForm::btnDeleteMapping1Click() {
    const QList<QListWidgetItem*> selected = ui->lstColumnsMapping->selectedItems();
    if (!selected.isEmpty()) delete selected.first();
}

void TImportServerDataForm::btnSaveMappings1Click() { ui->lstColumnsMapping->clear(); }

// The file is read whole before the list changes, so a file that cannot be read leaves
// the list as it was.
void TImportServerDataForm::btnLoadMappingClick() {
    const QString path = Dialogs().OpenFileName(kMappingFilter);
    if (path.isEmpty()) return;
    const QStringList lines = ReadMappingFile(path);
    ui->lstColumnsMapping->clear();
    ui->lstColumnsMapping->addItems(lines);
}

void TImportServerDataForm::btnSaveMappingsClick() {
    const QString path = Dialogs().SaveFileName(kMappingFilter, kMappingExtension, true);
    if (path.isEmpty()) return;
    WriteMappingFile(path, Lines(*ui->lstColumnsMapping));
}

void TImportServerDataForm::chkSelectAllChange() { CheckAll(ui->chkCommonTables, ui->chkSelectAll->isChecked()); }

void TImportServerDataForm::chkSelectAll1Change() { CheckAll(ui->chkCommonTables1, ui->chkSelectAll1->isChecked()); }
