// The two SQL editor dialogs of the main window. Until the SQL editor is built, "..."
// says so and the script view shows the generated scripts as plain text.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "ImportServerDataFormU.h"

void TImportServerDataForm::ShowSqlEditor() { Dialogs().ShowMessage("The SQL editor is not available yet."); }

void TImportServerDataForm::ShowScriptView(const QStringList& scripts, const QStringList& tableNames) {
    (void)tableNames;
    QDialog view(this);
    view.setObjectName("ScriptView");
    view.setWindowTitle("Script");
    view.resize(1023, 768);
    auto* layout = new QVBoxLayout(&view);
    auto* text = new QPlainTextEdit(&view);
    text->setObjectName("txtScript");
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(scripts.join('\n'));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &view);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &view, &QDialog::reject);
    layout->addWidget(buttons);
    view.exec();
}
