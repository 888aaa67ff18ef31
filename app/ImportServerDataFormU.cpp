#include "ImportServerDataFormU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

#include "BuildInfo.h"
#include "ConnectionFormU.h"
#include "Dialogs.h"
#include "Guard.h"
#include "MainImages.h"
#include "PacedMessages.h"
#include "PacedRepaint.h"
#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdServerKind.h"
#include "QdTableInfo.h"
#include "Startup.h"
#include "StringListText.h"
#include "data/StringList.h"
#include "ui_ImportServerDataFormU.h"

namespace {

// Five repaints a second keep a run's progress moving for the eye; each one costs the
// copy about a millisecond.
constexpr int kRowProgressRepaintMs = 200;
// The window system's input waits at most a frame's time during a run.
constexpr int kRowProgressInputMs = 16;

const char kAboutText[] =
    "Tabulon is an app (extracted feature from Vornik) to import data from one server to another server";

// A box the user types into offers the entries that match as they type.
void DropDownWhileTyping(QComboBox* box) {
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
}

// The entry equal to the box's text apart from letter case, or -1.
int EntryOfText(const QComboBox& box) { return box.findText(box.currentText(), Qt::MatchFixedString); }

// Fills a box without choosing an entry for the user.
void FillUnselected(QComboBox* box, const QStringList& entries) {
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
}

// The schema a source starts in where its kind names one (a fixed name, or the user's
// where schemas are users); elsewhere the list's first entry is taken.
std::string SchemaTheKindNames(const TQdDbConnectionInfo& info) {
    const TQdServerKind::Connection& kind = ServerKindOf(info.DbType()).connection;
    switch (kind.defaultSchema) {
        case TQdDefaultSchema::Fixed: return std::string(kind.fixedSchema);
        case TQdDefaultSchema::UserName: return info.Username();
        default: return {};
    }
}

QString SideSummary(const char* side, const TQdDbConnectionInfo& info) {
    return QString::fromLatin1(side) + ": " + ToQString(info.Server()) + "; Database: " + ToQString(info.Database());
}

}  // namespace

TImportServerDataForm::TImportServerDataForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TImportServerDataForm>()) {
    ui->setupUi(this);
    // The client area keeps its size: the window is laid out for it and cannot be resized.
    ui->centralwidget->setFixedSize(580, 621);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    ui->btnAddMapping->setIcon(MainImage(TMainImage::Add));
    ui->btnAddMapping1->setIcon(MainImage(TMainImage::Delete));
    ui->btnLoadMapping->setIcon(MainImage(TMainImage::Load));
    ui->btnSaveMappings->setIcon(MainImage(TMainImage::Save));
    ui->btnSaveMappings1->setIcon(MainImage(TMainImage::Clear));
    ui->btnAccept->setIcon(AcceptButtonImage());
    ui->btnCancel->setIcon(CancelButtonImage());
    for (QComboBox* box : {ui->cmbDestObjects, ui->cmbSourceTable, ui->cmbSourceSchemas, ui->cmbSourceColumns})
        DropDownWhileTyping(box);
    rowProgress_.reset(new TPacedRepaint({ui->pbProgress, ui->lblProgress}, kRowProgressRepaintMs));
    rowMessages_.reset(new TPacedMessages(kRowProgressInputMs));

    ConnectHandlers();
    FormCreate();
}

// The table collection goes before the description its tables' queries work on.
TImportServerDataForm::~TImportServerDataForm() {
    FDestinationTable = nullptr;
    FDestinationTables.reset();
    FDestinationDbInfo.reset();
    FSourceDbInfo.reset();
}

void TImportServerDataForm::ConnectHandlers() {
    connect(ui->MenuItem2, &QAction::triggered, this, Guarded(this, &TImportServerDataForm::MenuItem2Click));
    connect(ui->MenuItem4, &QAction::triggered, this, Guarded(this, &TImportServerDataForm::MenuItem4Click));
    connect(ui->btnDestCon, &QPushButton::clicked, this, Guarded(this, &TImportServerDataForm::btnDestConClick));
    connect(ui->btnSetDbInfo, &QPushButton::clicked, this, Guarded(this, &TImportServerDataForm::btnSetDbInfoClick));

    // A box changes "by the user" when an entry is picked or its text is typed.
    const auto onUserChange = [this](QComboBox* box, void (TImportServerDataForm::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, handler](int) { RunGuarded([&] { (this->*handler)(); }); });
        connect(box->lineEdit(), &QLineEdit::textEdited, this, Guarded(this, handler));
    };
    onUserChange(ui->cmbDestObjects, &TImportServerDataForm::cmbDestObjectsChange);
    onUserChange(ui->cmbSourceSchemas, &TImportServerDataForm::cmbSourceSchemasChange);
    onUserChange(ui->cmbSourceTable, &TImportServerDataForm::cmbSourceTableChange);

    connect(ui->chkCustomSql, &QCheckBox::clicked, this, Guarded(this, &TImportServerDataForm::chkCustomSqlChange));
    connect(ui->btnKorvex, &QToolButton::clicked, this, Guarded(this, &TImportServerDataForm::btnKorvexClick));
    connect(ui->btnAddMapping, &QPushButton::clicked, this, Guarded(this, &TImportServerDataForm::btnAddMapping1Click));
    connect(ui->btnAddMapping1, &QPushButton::clicked, this,
            Guarded(this, &TImportServerDataForm::btnDeleteMapping1Click));
    connect(ui->btnLoadMapping, &QPushButton::clicked, this,
            Guarded(this, &TImportServerDataForm::btnLoadMappingClick));
    connect(ui->btnSaveMappings, &QPushButton::clicked, this,
            Guarded(this, &TImportServerDataForm::btnSaveMappingsClick));
    connect(ui->btnSaveMappings1, &QPushButton::clicked, this,
            Guarded(this, &TImportServerDataForm::btnSaveMappings1Click));
    connect(ui->chkSelectAll, &QCheckBox::clicked, this, Guarded(this, &TImportServerDataForm::chkSelectAllChange));
    connect(ui->chkSelectAll1, &QCheckBox::clicked, this, Guarded(this, &TImportServerDataForm::chkSelectAll1Change));
    connect(ui->btnAccept, &QPushButton::clicked, this, Guarded(this, &TImportServerDataForm::btnAcceptClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TImportServerDataForm::btnCancelClick));
    // Escape answers "&Close"; a disabled button (during a run) ignores it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, ui->btnCancel,
            &QPushButton::click);
}

void TImportServerDataForm::FormCreate() {
    FSourceDbInfo.reset();
    FDestinationDbInfo = std::make_unique<TQdDbConnectionInfo>(true);
    ui->Page->setCurrentIndex(0);
    setWindowTitle(ApplicationCaption());
}

void TImportServerDataForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    RunGuarded([this] { FormShow(); });
}

void TImportServerDataForm::FormShow() {
    // A run rewrites the progress texts every few rows: labels of a fixed size take a new
    // text without the whole window being laid out again.
    for (QLabel* label : {ui->lblProgress, ui->lblProgressTOtal}) label->setFixedSize(label->size());
    UpdateSourceControls();
}

// The run in progress works on the window's descriptions and tables: they stay until it ends.
void TImportServerDataForm::closeEvent(QCloseEvent* event) {
    if (running_)
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

void TImportServerDataForm::MenuItem2Click() { QApplication::quit(); }

void TImportServerDataForm::MenuItem4Click() { Dialogs().ShowMessage(QString::fromLatin1(kAboutText)); }

void TImportServerDataForm::btnCancelClick() { close(); }

bool TImportServerDataForm::SourceIsSet() const { return FSourceDbInfo && sourceSet_; }

bool TImportServerDataForm::DestinationIsSet() const { return FDestinationTables != nullptr; }

void TImportServerDataForm::UpdateSourceControls() {
    const bool enabled = FSourceDbInfo != nullptr;
    for (QComboBox* box : {ui->cmbSourceSchemas, ui->cmbSourceTable}) {
        box->setEnabled(enabled);
        if (!enabled) {
            box->clear();
            box->clearEditText();
        }
    }
}

// Each side's button is disabled only once every step of its set-up has succeeded, so a
// failure leaves it ready for another try.
void TImportServerDataForm::btnDestConClick() {
    if (SourceInUseByEditor()) return;
    if (ConnectionForm().ShowModalFor(*FDestinationDbInfo) != QDialog::Accepted) return;
    ui->btnDestCon->setText(ToQString(FDestinationDbInfo->Database()));
    ui->lblDestServer->setText(SideSummary("Destination", *FDestinationDbInfo));
    ui->imgDestType->setPixmap(ConnectionForm().GetTypeImage(*FDestinationDbInfo));

    const QStringList tables = ToQStringList(*GetTablenames(*FDestinationDbInfo));
    ui->cmbDestObjects->clear();
    ui->cmbDestObjects->addItems(tables);
    ui->cmbDestObjects->setEnabled(true);
    ui->cmbDestObjects->setCurrentIndex(tables.isEmpty() ? -1 : 0);

    FDestinationTable = nullptr;
    FDestinationTables = std::make_unique<TQdTableInfos>(nullptr, FDestinationDbInfo.get());
    if (SourceIsSet()) {
        FillCommonTables();
        FillMissingTables();
    }
    LoadDestinationTable();
    if (SourceIsSet()) FollowDestinationTable();
    ui->btnDestCon->setEnabled(false);
}

void TImportServerDataForm::btnSetDbInfoClick() {
    if (SourceInUseByEditor()) return;
    TConnectionForm dialog(this);
    sourceSet_ = false;
    FSourceDbInfo = std::make_unique<TQdDbConnectionInfo>(true);
    if (dialog.ShowModalFor(*FSourceDbInfo) != QDialog::Accepted) {
        FSourceDbInfo.reset();
        UpdateSourceControls();
        return;
    }
    FillSourceSchemas();
    FillSourceTables();
    ui->btnSetDbInfo->setText(ToQString(FSourceDbInfo->Database()));
    ui->lblSourceServer->setText(SideSummary("Source", *FSourceDbInfo));
    ui->imgSourceType->setPixmap(ConnectionForm().GetTypeImage(*FSourceDbInfo));
    ui->chkCustomSql->setEnabled(true);
    FillCommonTables();
    FillMissingTables();
    UpdateSourceControls();
    sourceSet_ = true;
    ui->btnSetDbInfo->setEnabled(false);
}

void TImportServerDataForm::FillSourceSchemas() {
    QComboBox* box = ui->cmbSourceSchemas;
    box->clear();
    box->addItems(ToQStringList(*GetSchemas(*FSourceDbInfo)));
    const std::string named = SchemaTheKindNames(*FSourceDbInfo);
    int index = named.empty() ? 0 : box->findText(ToQString(named), Qt::MatchFixedString);
    if (index < 0) index = 0;
    box->setCurrentIndex(box->count() > 0 ? index : -1);
    FSourceDbInfo->SetSchema(box->currentText().toStdString());
}

void TImportServerDataForm::FillSourceTables() {
    FSourceDbInfo->SetSchema(ui->cmbSourceSchemas->currentText().toStdString());
    QComboBox* box = ui->cmbSourceTable;
    FillUnselected(box, ToQStringList(*GetTablenames(*FSourceDbInfo)));
    if (FDestinationTable != nullptr)
        box->setCurrentIndex(box->findText(ToQString(FDestinationTable->Tablename()), Qt::MatchFixedString));
    if (box->currentIndex() >= 0) {
        FillSourceColumns();
        AutoMapColumns();
    }
}

void TImportServerDataForm::FillSourceColumns() {
    ui->cmbSourceColumns->clear();
    if (EntryOfText(*ui->cmbSourceTable) < 0) return;
    FillUnselected(ui->cmbSourceColumns,
                   ToQStringList(*GetColumnNames(*FSourceDbInfo, ui->cmbSourceTable->currentText().toStdString())));
}

// The common and missing lists compare against the destination's tables: with no
// destination yet they stay empty, and setting the destination fills them.
void TImportServerDataForm::FillTableList(QListWidget* list, bool onBothServers) {
    list->clear();
    if (!DestinationIsSet()) return;
    FSourceDbInfo->SetSchema(ui->cmbSourceSchemas->currentText().toStdString());
    const std::unique_ptr<TStringList> sourceTables = GetTablenames(*FSourceDbInfo);
    const std::unique_ptr<TStringList> destinationTables = GetTablenames(*FDestinationDbInfo);
    for (const std::string& name : *sourceTables) {
        if ((destinationTables->IndexOf(name) >= 0) != onBothServers) continue;
        auto* item = new QListWidgetItem(ToQString(name), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TImportServerDataForm::FillCommonTables() { FillTableList(ui->chkCommonTables, true); }

void TImportServerDataForm::FillMissingTables() { FillTableList(ui->chkCommonTables1, false); }

void TImportServerDataForm::LoadDestinationTable() {
    ui->cmbDestColumns->clear();
    FDestinationTable = nullptr;
    if (!FDestinationTables) return;
    FDestinationTables->Clear();
    const int index = ui->cmbDestObjects->currentIndex();
    if (index < 0) return;
    TQdTableInfo& table = FDestinationTables->AddTable(FDestinationDbInfo->Schema(),
                                                       ui->cmbDestObjects->itemText(index).toStdString(), false);
    QStringList columns;
    for (int i = 0; i < table.AllFields().Count(); ++i) columns << ToQString(table.AllFields()[i].FieldName);
    FillUnselected(ui->cmbDestColumns, columns);
    FDestinationTable = &table;
}

// A typed name selects its entry first: a Qt combo box keeps its current entry while
// the user types, and the run must copy into the table the box shows.
void TImportServerDataForm::cmbDestObjectsChange() {
    const int index = EntryOfText(*ui->cmbDestObjects);
    if (index < 0 || SourceInUseByEditor()) return;
    if (index != ui->cmbDestObjects->currentIndex()) ui->cmbDestObjects->setCurrentIndex(index);
    LoadDestinationTable();
    FollowDestinationTable();
}

void TImportServerDataForm::FollowDestinationTable() {
    if (!FSourceDbInfo) return;
    const int index = ui->cmbSourceTable->findText(ui->cmbDestObjects->currentText(), Qt::MatchFixedString);
    if (index < 0) return;
    ui->cmbSourceTable->setCurrentIndex(index);
    FillSourceColumns();
    AutoMapColumns();
}

void TImportServerDataForm::cmbSourceSchemasChange() {
    if (!FSourceDbInfo || SourceInUseByEditor()) return;
    FSourceDbInfo->SetSchema(ui->cmbSourceSchemas->currentText().toStdString());
    FillSourceTables();
}

void TImportServerDataForm::cmbSourceTableChange() {
    const int index = EntryOfText(*ui->cmbSourceTable);
    if (index < 0 || !FSourceDbInfo || SourceInUseByEditor()) return;
    if (index != ui->cmbSourceTable->currentIndex()) ui->cmbSourceTable->setCurrentIndex(index);
    FillSourceColumns();
    AutoMapColumns();
    OfferTableSelect(ui->cmbSourceTable->itemText(index));
}

// SQL the user wrote is theirs: only an empty box, or the text the program put there
// for the previous table, gives way to the chosen table's SELECT.
void TImportServerDataForm::OfferTableSelect(const QString& table) {
    const QString current = ui->txtCustomSQL->text();
    if (!current.isEmpty() && current != offeredSql_) return;
    offeredSql_ = "SELECT * FROM " + table;
    ui->txtCustomSQL->setText(offeredSql_);
}

void TImportServerDataForm::chkCustomSqlChange() {
    const bool ticked = ui->chkCustomSql->isChecked();
    ui->txtCustomSQL->setEnabled(ticked);
    ui->btnKorvex->setEnabled(ticked);
    const int table = ui->cmbSourceTable->currentIndex();
    if (ui->txtCustomSQL->text().isEmpty() && table >= 0) OfferTableSelect(ui->cmbSourceTable->itemText(table));
}

void TImportServerDataForm::btnKorvexClick() { ShowSqlEditor(); }
