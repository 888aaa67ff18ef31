// The main window's two SQL dialogs: the custom-SQL editor behind "...", in which the
// source SQL of a single-table copy is written and tried on the source connection, and
// the view of the cloner's generated creation scripts on the destination's.
//
// Each dialog lives for one showing; its page control and idle tab go with it. A tab
// whose statement still runs when its dialog closes lives on until it has handled the
// statement's completion (the SQL editor's controls see to that).
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <string>

#include "Dialogs.h"
#include "Guard.h"
#include "ImportServerDataFormU.h"
#include "KorvexCtrls.h"
#include "MainImages.h"
#include "QdDbConnectionInfo.h"
#include "SqlEditor.h"
#include "SqlHighlighter.h"
#include "SqlStatementText.h"
#include "StringListText.h"
#include "ui_ImportServerDataFormU.h"

namespace {

constexpr int kImageSize = 16;

// Both dialogs are laid out for a screen of 96 pixels per inch; Qt scales them.
void CentreOnScreen(QDialog& dialog, const QSize& size) {
    dialog.resize(size);
    if (const QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

QPushButton* DialogButton(QDialog& dialog, const char* name, const QString& text, const QIcon& icon) {
    auto* button = new QPushButton(icon, text, &dialog);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

QsciLexer* TImportServerDataForm::SqlHighlighter() {
    // The window's form keeps its highlighter switched off.
    if (SynSQLSyn1 == nullptr) SynSQLSyn1 = new TSqlHighlighter(false, this);
    return SynSQLSyn1;
}

bool TImportServerDataForm::SourceInUseByEditor() {
    if (!FSourceDbInfo || !StatementRunsOn(*FSourceDbInfo)) return false;
    // Every change since the editor opened was refused, so the boxes go back to what the
    // window's state still reflects.
    const QList<QComboBox*> boxes{ui->cmbSourceSchemas, ui->cmbSourceTable, ui->cmbDestObjects};
    for (int i = 0; i < boxes.size() && i < static_cast<int>(editorTimeChoices_.size()); ++i) {
        boxes[i]->setCurrentIndex(editorTimeChoices_[i].index);
        boxes[i]->setEditText(editorTimeChoices_[i].text);
    }
    Dialogs().ShowMessage("A statement of the SQL editor is still running on the source connection. "
                          "Try again when it has finished.");
    return true;
}

void TImportServerDataForm::ShowSqlEditor() {
    if (!FSourceDbInfo) {
        Dialogs().ShowMessage("Source server not set");
        return;
    }
    // An SQLite tab would share the connection with the statement still running.
    if (SourceInUseByEditor()) return;
    editorTimeChoices_.clear();
    for (const QComboBox* box : {ui->cmbSourceSchemas, ui->cmbSourceTable, ui->cmbDestObjects})
        editorTimeChoices_.push_back({box->currentIndex(), box->currentText()});

    QDialog dialog(this);
    dialog.setObjectName("SqlEditorDialog");

    auto* toolBar = new QToolBar(&dialog);
    toolBar->setIconSize(QSize(kImageSize, kImageSize));
    auto* execute = new QToolButton(toolBar);
    execute->setObjectName("ExecuteButton");
    execute->setText("Execute");
    execute->setIcon(MainImage(TMainImage::Execute));
    execute->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    execute->setFixedWidth(80);
    toolBar->addWidget(execute);
    connect(execute, &QToolButton::clicked, this, Guarded(this, &TImportServerDataForm::ExecuteButtonClick));

    auto* pageControl = new TKorvexPageControl(&dialog, *FSourceDbInfo);
    pageControl->SetHighlighter(SqlHighlighter());
    pageControl->FuncWords().SetText(ui->txtReservedKeywords->toPlainText().toStdString());
    const std::string sourceTable = ui->cmbSourceTable->currentText().toStdString();
    if (!sourceTable.empty()) pageControl->TableNames().Add(sourceTable);
    pageControl->SetFieldIcon(MainImage(TMainImage::Field).pixmap(kImageSize));
    pageControl->SetProcIcon(MainImage(TMainImage::Procedure).pixmap(kImageSize));
    FSqlTab = pageControl->AddTab();
    FSqlTab->Editor()->SetText(ui->txtCustomSQL->text().toStdString());

    auto* bottomPanel = new QWidget(&dialog);
    bottomPanel->setFixedHeight(50);
    QPushButton* ok = DialogButton(dialog, "btnEditorOK", "&OK", AcceptButtonImage());
    QPushButton* cancel = DialogButton(dialog, "btnEditorCancel", "Cancel", CancelButtonImage());
    // The editor takes Return for itself: only a click, or Escape for Cancel, closes.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout(bottomPanel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addSpacing(5);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(pageControl, 1);
    layout->addWidget(bottomPanel);
    CentreOnScreen(dialog, QSize(1024, 768));

    if (dialog.exec() == QDialog::Accepted && FSqlTab) ui->txtCustomSQL->setText(ToQString(FSqlTab->Editor()->Text()));
}

void TImportServerDataForm::ExecuteButtonClick() {
    if (FSqlTab) FSqlTab->RunQuery();
}

void TImportServerDataForm::ShowScriptView(const QStringList& scripts, const QStringList& tableNames) {
    QDialog view(this);
    view.setObjectName("ScriptView");
    auto* toolBar = new QToolBar(&view);

    auto* pageControl = new TKorvexPageControl(&view, *FDestinationDbInfo);
    pageControl->SetHighlighter(SqlHighlighter());
    FScriptTab = pageControl->AddTab();
    std::string text;
    for (const QString& script : scripts) text += script.toStdString() + "\r\n";
    FScriptTab->Editor()->SetText(sqltext::WithDefinitionsOnLines(text));
    FScriptTab->Editor()->SetFontSize(13);
    for (const QString& name : tableNames) pageControl->TableNames().Add(name.toStdString());

    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(pageControl, 1);
    CentreOnScreen(view, QSize(1023, 768));
    view.exec();
}
