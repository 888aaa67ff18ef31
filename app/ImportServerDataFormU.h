#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QCloseEvent;
class QListWidget;
class QShowEvent;
class QsciLexer;
class TKorvexTabSheet;
class TPacedMessages;
class TPacedRepaint;
class TQdDbConnectionInfo;
class TQdTableInfo;
class TQdTableInfos;

namespace Ui {
class TImportServerDataForm;
}

// The main window: the two connections of a transfer, both sides' tables and columns,
// the column mapping of the single-table copy with its files, and the three runs behind
// "&Import" (the runs are in ImportServerDataRuns.cpp).
class TImportServerDataForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TImportServerDataForm(QWidget* parent = nullptr);
    ~TImportServerDataForm() override;

    void UpdateSourceControls();
    void FillSourceSchemas();
    void FillSourceTables();
    void FillSourceColumns();
    void FillCommonTables();
    void FillMissingTables();
    void LoadDestinationTable();
    void AutoMapColumns();

    void ImportSingleTable();
    void ImportMultipleTables();
    void CloneTables();
    // The importer's progress callback: rows of the current table.
    void ImportProgress(int32_t position, int32_t total);

    // The custom-SQL editor ("...") on the source connection, and the view of generated
    // creation scripts on the destination's (ImportServerDataSqlDialogs.cpp).
    void ShowSqlEditor();
    void ExecuteButtonClick();
    void ShowScriptView(const QStringList& scripts, const QStringList& tableNames);

    // True while a run is in progress; the window refuses to close meanwhile.
    bool IsRunning() const { return running_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Disables the window for a run and enables it again on every way out.
    class TRunScope;

    void FormCreate();
    void FormShow();
    void MenuItem2Click();
    void MenuItem4Click();
    void btnDestConClick();
    void btnSetDbInfoClick();
    void cmbDestObjectsChange();
    void cmbSourceSchemasChange();
    void cmbSourceTableChange();
    void chkCustomSqlChange();
    void btnKorvexClick();
    void btnAddMapping1Click();
    void btnDeleteMapping1Click();
    void btnSaveMappings1Click();
    void btnLoadMappingClick();
    void btnSaveMappingsClick();
    void chkSelectAllChange();
    void chkSelectAll1Change();
    void btnAcceptClick();
    void btnCancelClick();

    void ConnectHandlers();
    // Whether each side's set-up has run to its end.
    bool SourceIsSet() const;
    bool DestinationIsSet() const;
    // A run needs both sides; false (after telling the user) when one is missing.
    bool BothSidesSet();
    // Selects the source table of the destination table's name and maps their columns.
    void FollowDestinationTable();
    void FillTableList(QListWidget* list, bool onBothServers);
    // Puts "SELECT * FROM <table>" into the custom SQL box unless the user wrote SQL there.
    void OfferTableSelect(const QString& table);
    QStringList TickedTables(const QListWidget& list) const;
    QStringList RunOrder(const QStringList& tables);
    void StepTableProgress(const QString& table, int index, int count);
    void EndRunProgress();
    // The highlighter both SQL dialogs hand their editors, made on first use.
    QsciLexer* SqlHighlighter();
    // An SQLite source is the SQL editor's own connection while its statement runs, and
    // the library serves one thread at a time: true (after telling the user, with the
    // boxes put back as they stood) while such a statement runs, so nothing else uses it.
    bool SourceInUseByEditor();

    std::unique_ptr<Ui::TImportServerDataForm> ui;
    std::unique_ptr<TQdDbConnectionInfo> FSourceDbInfo;
    std::unique_ptr<TQdDbConnectionInfo> FDestinationDbInfo;
    // Declared after the description it is bound to, so that it is released first.
    std::unique_ptr<TQdTableInfos> FDestinationTables;
    TQdTableInfo* FDestinationTable = nullptr;  // an item of FDestinationTables
    bool sourceSet_ = false;
    bool running_ = false;
    bool shown_ = false;
    // The custom SQL text the program put into the box itself, which a table choice may replace.
    QString offeredSql_;
    // The query tabs of the two dialogs shown last; null once a tab is gone. A tab lives
    // with its dialog, and one whose statement still runs until it has reported back.
    QPointer<TKorvexTabSheet> FSqlTab;
    QPointer<TKorvexTabSheet> FScriptTab;
    QsciLexer* SynSQLSyn1 = nullptr;  // a child of the window
    // The boxes that choose what the source side reads, as they stood when the SQL editor
    // opened; a change refused while its statement runs puts them back.
    struct TBoxChoice {
        int index = -1;
        QString text;
    };
    std::vector<TBoxChoice> editorTimeChoices_;
    // The rows' progress bar and label, repainted at a person's pace during a run.
    std::unique_ptr<TPacedRepaint> rowProgress_;
    std::unique_ptr<TPacedMessages> rowMessages_;  // processed at each report of a run's rows
};
