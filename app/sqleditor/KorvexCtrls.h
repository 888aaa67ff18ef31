#pragma once
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <string>

#include "QdDatabaseTypes.h"
#include "SqlExecThread.h"
#include "data/StringList.h"

class QKeyEvent;
class QPainter;
class QPlainTextEdit;
class QSplitter;
class QStyleOptionViewItem;
class QTableView;
class QsciLexer;
class TCompletionPopup;
class TDataSet;
class TDataSetTableModel;
class TDataSource;
class TDBNavigator;
class TKorvexPageControl;
class TQdDbConnectionInfo;
class TQdQuery;
class TSqlEditor;

// The SQL editor's controls: a page control whose pages are query tabs. A tab runs its
// editor's text on a worker thread (TSqlExecThread) with its own query and shows the
// rows or a message when the worker reports back; the page control owns what its tabs
// share: the connection description, the word lists and the one completion popup.
//
// Everything here runs on the GUI thread.

// One page of the page control: an SQL editor above a result area with a grid, a record
// navigator and a message memo; its own query on its own copy of the page control's
// connection description (an SQLite tab works on that description itself), and at most
// one worker at a time.
class TKorvexTabSheet : public QWidget {
    Q_OBJECT

public:
    // Made for `pageControl`, numbered by its page count so far; TKorvexPageControl::AddTab
    // then places it.
    explicit TKorvexTabSheet(TKorvexPageControl& pageControl);
    ~TKorvexTabSheet() override;

    // Runs the editor's selected text, or all of it, on a new worker; while a statement
    // runs, offers to stop it instead.
    void RunQuery();
    // The worker's completion, on the GUI thread.
    void ExecutionFinished(TSqlExecThread& sender);
    // Shows a message in place of the rows: bold maroon for an error, dark green otherwise.
    void ShowResultText(const std::string& text, bool isError);
    void SetColumnWidths(int width);
    TDataSet* GetDataset() const;

    // A worker is running that has not been asked to stop.
    bool IsExecuting() const;
    // A worker is registered, stopped or not: its statement may still be running on the
    // tab's connection description, and the tab starts nothing else until it reports back.
    bool HasWorker() const { return execThread_ != nullptr; }

    TSqlEditor* Editor() const { return editor_; }
    TQdDbConnectionInfo& DbInfo() const { return *dbInfo_; }
    TQdQuery& Query() const { return *query_; }
    const std::string& TabNumber() const { return number_; }
    // The last worker's result text.
    const std::string& ResultText() const { return resultText_; }
    // The worker of the execution in progress, stopped or not; null when idle.
    TSqlExecThread* ExecThread() const { return execThread_; }

    // Editor and dataset handlers.
    bool EditorKeyDown(const QKeyEvent& event);  // true: the key is consumed
    bool EditorKeyUp(const QKeyEvent& event);    // true: the key is consumed
    void EditorChange();
    void EditorPaste();
    bool EditorMouseLink(const std::string& word);  // true: the word is a link
    void QueryAfterPost();
    void QueryAfterDelete();

    // The page control is going away while this tab's statement runs: the tab leaves it,
    // stays alive to handle the completion, and deletes itself afterwards.
    void OutliveThePageControl();

private:
    void BuildResultArea();
    void SetBottomPanelHeight(int height);
    void InstallDatasetHandlers();
    void ReleaseWorker();
    std::string TextToRun() const;

    TKorvexPageControl* pageControl_;  // not owned; null once the tab outlived it
    std::string number_;
    std::unique_ptr<TQdDbConnectionInfo> ownedDbInfo_;  // null when the description is shared
    TQdDbConnectionInfo* dbInfo_;
    TQdDatabaseType dbType_;
    std::unique_ptr<TQdQuery> query_;
    TDataSource* dataSource_;
    QWidget* topPanel_;
    TSqlEditor* editor_;
    QSplitter* splitter_;
    QWidget* bottomPanel_;
    QPlainTextEdit* errorMemo_;
    QTableView* grid_;
    TDataSetTableModel* gridModel_;
    TDBNavigator* navigator_;
    std::string resultText_;
    QPointer<TSqlExecThread> execThread_;
    bool deleteAfterCompletion_ = false;
};

// The SQL editor control a host window puts into its layout. It is a child of `host`
// for display only: a tab whose statement still runs when the host (and with it the
// page control) is destroyed lives on until its completion has been handled.
class TKorvexPageControl : public QTabWidget {
    Q_OBJECT

public:
    // `info` (not owned) must outlive the page control and every tab that shares it.
    TKorvexPageControl(QWidget* host, TQdDbConnectionInfo& info);
    ~TKorvexPageControl() override;

    TQdDbConnectionInfo& DbInfo() const { return dbInfo_; }
    TQdDatabaseType DbType() const;

    // Given to every new tab's editor; not owned, and may be shared by several editors.
    QsciLexer* Highlighter() const { return highlighter_; }
    void SetHighlighter(QsciLexer* highlighter) { highlighter_ = highlighter; }
    // Drawn beside completion items of kind FIELD and PROC.
    const QPixmap& FieldIcon() const { return fieldIcon_; }
    void SetFieldIcon(const QPixmap& icon) { fieldIcon_ = icon; }
    const QPixmap& ProcIcon() const { return procIcon_; }
    void SetProcIcon(const QPixmap& icon) { procIcon_ = icon; }

    // Filled by the host. Table and procedure names are sorted and found regardless of
    // letter case.
    TStringList& TableNames() { return tableNames_; }
    TStringList& ProcedureNames() { return procedureNames_; }
    TStringList& FuncWords() { return funcWords_; }
    const TStringList& ItemKinds() const { return itemKinds_; }
    const TStringList& AliasTables() const { return aliasTables_; }
    const TStringList& Aliases() const { return aliases_; }
    TCompletionPopup& Completion() const { return *completion_; }

    // A new query tab, made the active page.
    TKorvexTabSheet* AddTab();
    TKorvexTabSheet* ActiveTab() const;
    // A statement of one of the tabs is still running, stopped or not: until its
    // completion has been handled nothing else may use a connection it shares.
    bool IsExecuting() const;

    void OpenCompletion();
    void SqlChanged(const std::string& text);
    void RefreshAliases();
    void ParseAliases(const std::string& text);
    // Appends the table's column names that begin with the trimmed `fieldPrefix` (all of
    // them for an empty one) to `list`; reading them from the server may fail.
    void GetTableFields(const std::string& tableName, const std::string& fieldPrefix, TStringList& list);
    static void FindVariables(const std::string& text, TStringList& list);
    static void FindBracketedNames(const std::string& text, TStringList& list);

    // The completion popup's handlers.
    void CompletionExecute();
    void CompletionSearchPosition(int& position);
    void CompletionPaintItem(QPainter& painter, const QStyleOptionViewItem& option, int index) const;

    // The editor's font size for a screen of `pixelsPerInch`: 12 points scaled by
    // 1 + (ppi - 96) / 192, never below 12, rounded half to even.
    static int EditorFontSize(double pixelsPerInch);

private:
    // What both completion handlers collect, as the current string asks.
    enum class Listing { Opening, Searching };
    // Fills the item list for the popup's current string; false when the word held a
    // period (field completion), which always moves the selection.
    bool CollectItems(Listing listing);
    void AddItem(const std::string& item, const char* kind, const std::string& typed);
    void AddFieldItems(const std::string& word, const std::string& typed);
    void RecordAlias(const std::string& tableName, const std::string& alias);
    // The table `alias` stands for, empty when none.
    std::string TableOfAlias(const std::string& alias) const;
    bool IsTableName(const std::string& name) const;
    std::string ActiveEditorText() const;

    TQdDbConnectionInfo& dbInfo_;
    QsciLexer* highlighter_ = nullptr;
    QPixmap fieldIcon_;
    QPixmap procIcon_;
    TStringList tableNames_;
    TStringList procedureNames_;
    TStringList funcWords_;
    TStringList itemKinds_;
    TStringList aliasTables_;
    TStringList aliases_;
    TCompletionPopup* completion_;
};

// Whether a statement of some query tab is still running on `info` itself (stopped or
// not), so that nothing else may use that description yet. Only SQLite tabs work on a
// description they share: the main window asks this before a run on its own
// descriptions.
bool StatementRunsOn(const TQdDbConnectionInfo& info);
