// The connection dialog's list of recent connections: the file it is kept in, the list
// box that shows it, and the entries the user picks, deletes or clears.
#include <QListWidgetItem>
#include <QMenu>

#include "ConnectionFormU.h"
#include "QdDbConnectionInfo.h"
#include "QdDbConnectionInfos.h"
#include "ui_ConnectionFormU.h"

namespace {
// Beyond this many entries the oldest one goes.
constexpr int kMostRecentConnections = 9;
}  // namespace

void TConnectionForm::FormShow() {
    LoadRecentConnections();
    RefreshRecentList();
}

void TConnectionForm::LoadRecentConnections() {
    // Read into a list of its own, so that a file that cannot be read leaves the entries
    // (and the list box showing them) as they were; so does a file that is not there
    // (nothing saved yet) or not the user's own.
    auto loaded = std::make_unique<TQdDbConnectionInfos>(true);
    loaded->CryptorSettings = FRecentConnections->CryptorSettings;
    if (loaded->LoadFromFile(FRecentFileName, false) || loaded->LoadFromFile(FEarlierRecentFileName, false))
        FRecentConnections = std::move(loaded);
}

void TConnectionForm::SaveRecentConnections() { FRecentConnections->SaveToFile(FRecentFileName); }

void TConnectionForm::RefreshRecentList() {
    ui->lstRecentConnections->clear();
    for (int i = 0; i < FRecentConnections->Count(); ++i) {
        const TQdDbConnectionInfo& entry = FRecentConnections->Items(i);
        auto* item = new QListWidgetItem(QString::fromStdString(entry.Server() + "\\" + entry.Database()));
        item->setData(Qt::UserRole, static_cast<int>(entry.DbType()));
        ui->lstRecentConnections->addItem(item);
    }
}

void TConnectionForm::AddRecentConnection() {
    if (!FRecentConnections->Exists(*FDbInfo)) {
        auto entry = std::make_unique<TQdDbConnectionInfo>(false);
        entry->Assign(*FDbInfo);
        FRecentConnections->Add(std::move(entry));
    }
    if (FRecentConnections->Count() > kMostRecentConnections) FRecentConnections->Delete(0);
    // The list box shows the entries as they are now: the dialog may stay open after a
    // failed attempt, and a removed entry must not be clicked any more.
    RefreshRecentList();
    SaveRecentConnections();
}

void TConnectionForm::StoreRecentChange() {
    RefreshRecentList();
    SaveRecentConnections();
    LoadRecentConnections();
    RefreshRecentList();
}

void TConnectionForm::lstRecentConnectionsClick() {
    const int row = ui->lstRecentConnections->currentRow();
    if (row < 0 || row >= FRecentConnections->Count() || ui->lstRecentConnections->selectedItems().isEmpty()) return;
    try {
        const TQdDbConnectionInfo& entry = FRecentConnections->Items(row);
        // The entry stores no engine: the kind's defaults choose it, as for a new choice.
        ui->cmbDatabaseType->setCurrentIndex(entry.DbType());
        cmbDatabaseTypeChange();
        ui->cmbServerName->setEditText(QString::fromStdString(entry.Server()));
        ui->cmbDatabase->setEditText(QString::fromStdString(entry.Database()));
        ui->txtUserName->setText(QString::fromStdString(entry.Username()));
        ui->txtPassword->setText(QString::fromStdString(entry.Password()));
        ui->txtPort->setValue(entry.Port());
    } catch (const std::exception&) {
        // An entry that cannot fill the fields leaves what it filled; the user goes on.
    }
}

void TConnectionForm::lstRecentConnectionsDblClick() { ConnectAndAccept(); }

void TConnectionForm::lstRecentConnectionsContextMenu(const QPoint& position) {
    ui->popRecent->exec(ui->lstRecentConnections->viewport()->mapToGlobal(position));
}

void TConnectionForm::mitDeleteClick() {
    const int row = ui->lstRecentConnections->currentRow();
    if (row < 0 || row >= FRecentConnections->Count() || ui->lstRecentConnections->selectedItems().isEmpty()) return;
    FRecentConnections->Delete(row);
    StoreRecentChange();
}

void TConnectionForm::lblClearRecentClick() {
    FRecentConnections->Clear();
    StoreRecentChange();
}
