/*
 * Builds a query tab's editor and result widgets, drives its runs, and keeps a process-wide list
 * of the connection descriptions that a worker is running on. RunQuery starts a TSqlExecThread on
 * the tab's query and registers the description. The worker's callback, ExecutionFinished,
 * unregisters it, shows the rows or a message, then commits. A tab deleted while its worker is
 * registered hands its query and owned description to that worker instead. The editor handlers
 * forward to the page control and do nothing once the tab has outlived it.
 */
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "DBNavigator.h"
#include "DataSetModel.h"
#include "Dialogs.h"
#include "Guard.h"
#include "KorvexCtrls.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdServerKind.h"
#include "SqlEditor.h"
#include "SqlExecThread.h"
#include "SqlStatementText.h"
#include "data/DataSet.h"

namespace {

// This is the result area's height before any result. It is also the memo's fixed height until
// ShowResultText lifts the limit.
constexpr int kCollapsedHeight = 2;
constexpr int kResultHeight = 200;
const QColor kErrorColour(0x80, 0, 0);    // maroon
const QColor kMessageColour(0, 0x62, 0);  // dark green

// The descriptions that a tab's worker is running a statement on, once per worker; GUI
// thread only.
std::vector<const TQdDbConnectionInfo*>& BusyDescriptions() {
    // There is one entry per registered worker. Two workers on one shared description push it
    // twice, and it stays busy until both have been released.
    static std::vector<const TQdDbConnectionInfo*> busy;
    return busy;
}

void ReleaseDescription(const TQdDbConnectionInfo* info) {
    auto& busy = BusyDescriptions();
    const auto found = std::find(busy.begin(), busy.end(), info);
    // Only one matching entry is removed; an address not in the list is ignored.
    if (found != busy.end()) busy.erase(found);
}

}  // namespace

bool StatementRunsOn(const TQdDbConnectionInfo& info) {
    const auto& busy = BusyDescriptions();
    // Compared by address, not content: a tab's copy is never the page control's own description.
    return std::find(busy.begin(), busy.end(), &info) != busy.end();
}

// Numbered by the page count before the tab is added, so the first tab is "0" and titled
// "Query(0)".
TKorvexTabSheet::TKorvexTabSheet(TKorvexPageControl& pageControl)
    : pageControl_(&pageControl), number_(std::to_string(pageControl.count())) {
    TQdDbConnectionInfo& shared = pageControl.DbInfo();
    dbType_ = shared.DbType();
    if (ServerKindOf(dbType_).editor.tabsShareConnection) {
        // An SQLite file is best opened once: the tab works on the page control's own
        // description, and StatementRunsOn keeps others off it while a statement runs.
        dbInfo_ = &shared;
    } else {
        // Any other server gets its own copy, so no other tab ever uses this tab's description.
        ownedDbInfo_ = std::make_unique<TQdDbConnectionInfo>(true);
        ownedDbInfo_->Assign(shared);
        dbInfo_ = ownedDbInfo_.get();
    }
    // The query is bound to whichever description was chosen, so it must come after that choice.
    query_ = std::make_unique<TQdQuery>(*dbInfo_);
    if (TDataSet* dataSet = query_->GetDataset()) dataSet->SetName("qr" + number_);
    InstallDatasetHandlers();

    const QString n = QString::fromStdString(number_);
    setObjectName("QueryTab" + n);
    setWindowTitle("Query(" + n + ")");
    // The data source must exist before the result area, whose grid model and navigator are built
    // on it.
    dataSource_ = new TDataSource(*query_, this);
    dataSource_->setObjectName("FDataSource" + n);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("FSplitter" + n);
    splitter_->setChildrenCollapsible(false);
    topPanel_ = new QWidget(splitter_);
    topPanel_->setObjectName("FTopPanel" + n);
    editor_ = new TSqlEditor(topPanel_);
    editor_->setObjectName("txtSyn" + n);
    auto* topLayout = new QVBoxLayout(topPanel_);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(editor_);
    splitter_->addWidget(topPanel_);
    BuildResultArea();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    // The result area starts squeezed until a result or message needs room.
    SetBottomPanelHeight(kCollapsedHeight);

    editor_->onKeyDown = [this](const QKeyEvent& e) { return EditorKeyDown(e); };
    editor_->onKeyUp = [this](const QKeyEvent& e) { return EditorKeyUp(e); };
    editor_->onPaste = [this] { RunGuarded([this] { EditorPaste(); }); };
    editor_->onMouseLink = [this](const std::string& word) { return EditorMouseLink(word); };
    connect(editor_, &QsciScintilla::textChanged, this, Guarded(this, &TKorvexTabSheet::EditorChange));
}

void TKorvexTabSheet::BuildResultArea() {
    const QString n = QString::fromStdString(number_);
    bottomPanel_ = new QWidget(splitter_);
    bottomPanel_->setObjectName("FBottomPanel" + n);
    // An explicit minimum lets the splitter collapse the panel below what its controls ask.
    bottomPanel_->setMinimumHeight(1);
    errorMemo_ = new QPlainTextEdit(bottomPanel_);
    errorMemo_->setObjectName("FErrorMemo" + n);
    errorMemo_->setReadOnly(true);
    errorMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    errorMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    errorMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    errorMemo_->setFixedHeight(kCollapsedHeight);

    grid_ = new QTableView(bottomPanel_);
    grid_->setObjectName("grd" + n);
    gridModel_ = new TDataSetTableModel(*dataSource_, grid_);
    grid_->setModel(gridModel_);
    grid_->setItemDelegate(new TGridCellDelegate(grid_));
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setWordWrap(false);
    // Every section the same fixed size, so that a million rows cost the headers nothing.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row is the font's line height plus six pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    navigator_ = new TDBNavigator(*dataSource_, bottomPanel_);
    navigator_->setObjectName("DBNavigator" + n);

    auto* layout = new QVBoxLayout(bottomPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(errorMemo_);
    layout->addWidget(grid_, 1);
    layout->addWidget(navigator_);
    splitter_->addWidget(bottomPanel_);
    // The editor takes any growth of the splitter; the result area keeps the height last given to
    // it.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
}

TKorvexTabSheet::~TKorvexTabSheet() {
    // Without a registered worker, the query and any owned description are freed with the other
    // members.
    if (execThread_ == nullptr) return;
    // Deleted while its statement runs: what the statement runs on goes to the worker,
    // which frees it once the statement has ended, and its completion is dropped.
    ReleaseDescription(dbInfo_);
    execThread_->AdoptAndDropCompletion(std::move(query_), std::move(ownedDbInfo_));
}

void TKorvexTabSheet::InstallDatasetHandlers() {
    TDataSet* dataSet = query_->GetDataset();
    if (dataSet == nullptr) return;
    dataSet->AfterPost = [this](TDataSet&) { QueryAfterPost(); };
    dataSet->AfterDelete = [this](TDataSet&) { QueryAfterDelete(); };
}

void TKorvexTabSheet::QueryAfterPost() { query_->ApplyUpdates(); }

void TKorvexTabSheet::QueryAfterDelete() { query_->ApplyUpdates(); }

TDataSet* TKorvexTabSheet::GetDataset() const { return query_->GetDataset(); }

// False for a worker asked to stop, while HasWorker stays true until that worker reports back.
bool TKorvexTabSheet::IsExecuting() const { return execThread_ != nullptr && !execThread_->IsTerminated(); }

std::string TKorvexTabSheet::TextToRun() const {
    // A selection, when there is one, is run instead of the whole text.
    std::string sql = editor_->HasSelection() ? editor_->SelectedText() : editor_->Text();
    if (ServerKindOf(dbType_).editor.dropsStatementEnds) sql = sqltext::WithoutOracleStatementEnds(sql);
    return sql;
}

void TKorvexTabSheet::RunQuery() {
    // There are three cases. A live run offers to stop it. A stopped run that has not reported
    // back is left alone. An idle tab starts a new worker.
    if (IsExecuting()) {
        QPointer<TSqlExecThread> asked = execThread_;
        const bool stop =
            Dialogs().Confirm("Confirm", "An execution is running. Would you like to stop current execution?");
        // The question waits in an event loop of its own: the statement may have finished
        // and its worker been freed meanwhile, so only the tab's worker of now is stopped.
        if (stop && asked != nullptr && asked == execThread_ && !asked->IsTerminated()) asked->Terminate();
        return;
    }
    if (execThread_ != nullptr) return;  // a stopped statement has not reported back yet

    auto* worker = new TSqlExecThread(query_.get(), [this](TSqlExecThread& sender) { ExecutionFinished(sender); });
    execThread_ = worker;
    // The data source stays disabled until ExecutionFinished or the failure path below enables it
    // again.
    dataSource_->SetEnabled(false);
    try {
        // If starting throws, the worker is cleared, freed and its error shown. The description
        // was never registered, since registering happens only after a successful start.
        worker->ExecuteSQL(TextToRun());
    } catch (const std::exception& e) {
        execThread_ = nullptr;
        delete worker;
        dataSource_->SetEnabled(true);
        ShowResultText(e.what(), true);
        return;
    }
    BusyDescriptions().push_back(dbInfo_);
}

void TKorvexTabSheet::ExecutionFinished(TSqlExecThread& sender) {
    // Unregistered first, so HasWorker is already false and the description no longer busy while
    // the result is shown and committed.
    ReleaseWorker();
    dataSource_->SetEnabled(true);
    SetBottomPanelHeight(kResultHeight);
    resultText_ = sender.ResultText();
    // The memo's text colour returns to the window text colour; ShowResultText sets its own colour
    // when it runs.
    QPalette palette = errorMemo_->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    errorMemo_->setPalette(palette);
    if (!sender.ErrorText().empty()) {
        ShowResultText(sender.ErrorText(), true);
    } else {
        grid_->setVisible(true);
        errorMemo_->setVisible(false);
        // Rows come back read-only with the navigator hidden. A statement that returns no rows
        // shows the worker's result text in place of the grid.
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        navigator_->setVisible(false);
        if (!sender.IsSelect()) ShowResultText(resultText_, false);
    }
    try {
        // Committed after the display, on the tab's own description, whether the statement failed
        // or not.
        dbInfo_->Commit();
    } catch (const std::exception& e) {
        // What the server did not keep must not read as done: the failure replaces the
        // message, and the transaction is rolled back so the next run starts clean.
        dbInfo_->Rollback();
        const std::string failure = std::string("Commit failed, the changes were rolled back: ") + e.what();
        // A statement error and a commit failure are both kept: error "E" is followed by a line
        // break, then the commit message.
        ShowResultText(sender.ErrorText().empty() ? failure : sender.ErrorText() + "\n" + failure, true);
    }
    SetColumnWidths(100);
    // A tab that outlived its page control frees itself once its completion is handled, through
    // the event loop rather than inside this call.
    if (deleteAfterCompletion_) deleteLater();
}

void TKorvexTabSheet::ReleaseWorker() {
    ReleaseDescription(dbInfo_);
    execThread_ = nullptr;
}

void TKorvexTabSheet::ShowResultText(const std::string& text, bool isError) {
    grid_->setVisible(false);
    navigator_->setVisible(false);
    // This lifts the fixed 2-pixel height the memo got in BuildResultArea, so the memo can fill
    // the panel.
    errorMemo_->setMinimumHeight(0);
    errorMemo_->setMaximumHeight(QWIDGETSIZE_MAX);
    errorMemo_->setVisible(true);
    SetBottomPanelHeight(kResultHeight);
    errorMemo_->setPlainText(QString::fromStdString(text) + "\n");
    QFont font = errorMemo_->font();
    font.setBold(true);
    errorMemo_->setFont(font);
    QPalette palette = errorMemo_->palette();
    palette.setColor(QPalette::Text, isError ? kErrorColour : kMessageColour);
    errorMemo_->setPalette(palette);
}

void TKorvexTabSheet::SetColumnWidths(int width) {
    // Updates are off during the loop, so the grid repaints once instead of once per column.
    grid_->setUpdatesEnabled(false);
    for (int column = 0; column < gridModel_->columnCount(); ++column) grid_->setColumnWidth(column, width);
    grid_->setUpdatesEnabled(true);
}

void TKorvexTabSheet::SetBottomPanelHeight(int height) {
    // The total is at least the requested height plus the handle plus one pixel, so the editor
    // keeps a pixel even in a short splitter. With a handle of 5, a 0-high splitter and height 2
    // give sizes 1 and 2. A 500-high splitter and height 200 give 295 and 200.
    const int total = std::max(splitter_->height(), height + splitter_->handleWidth() + 1);
    splitter_->setSizes({total - height - splitter_->handleWidth(), height});
}

void TKorvexTabSheet::OutliveThePageControl() {
    // With no page control the editor handlers do nothing. Taking the widget out of its parent
    // keeps it from being deleted along with the page control.
    pageControl_ = nullptr;
    deleteAfterCompletion_ = true;
    setParent(nullptr);
}

bool TKorvexTabSheet::EditorKeyDown(const QKeyEvent& event) {
    if (pageControl_ == nullptr) return false;
    // Ctrl+Space is consumed, so the editor inserts no blank. Delete is passed on after the alias
    // refresh, which runs before the editor handles the key and so sees the text before the
    // deletion.
    if (event.key() == Qt::Key_Space && (event.modifiers() & Qt::ControlModifier)) {
        RunGuarded([this] { pageControl_->OpenCompletion(); });
        return true;
    }
    if (event.key() == Qt::Key_Delete) RunGuarded([this] { pageControl_->RefreshAliases(); });
    return false;
}

bool TKorvexTabSheet::EditorKeyUp(const QKeyEvent& event) {
    // Only the main keyboard's period: the keypad's may be a decimal separator.
    if (pageControl_ == nullptr || event.key() != Qt::Key_Period || (event.modifiers() & Qt::KeypadModifier))
        return false;
    // On key release the period is already in the text, so completion opens right after "alias."
    // is typed.
    RunGuarded([this] { pageControl_->OpenCompletion(); });
    return true;
}

void TKorvexTabSheet::EditorChange() {
    // Only the caret's line is passed; an empty line there makes SqlChanged reparse the whole
    // text.
    if (pageControl_ != nullptr) pageControl_->SqlChanged(editor_->CaretLineText());
}

void TKorvexTabSheet::EditorPaste() {
    // A paste may add several lines, so the empty string asks the page control to reparse all of
    // them.
    if (pageControl_ != nullptr) pageControl_->SqlChanged("");
}

bool TKorvexTabSheet::EditorMouseLink(const std::string& word) {
    if (pageControl_ == nullptr) return false;
    // A word is shown as a link when it is a known table or procedure name, as the two lists' own
    // lookups find it.
    return pageControl_->TableNames().IndexOf(word) >= 0 || pageControl_->ProcedureNames().IndexOf(word) >= 0;
}
