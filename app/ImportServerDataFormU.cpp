#include "ImportServerDataFormU.h"

#include <QApplication>

#include "BuildInfo.h"

#include "ui_ImportServerDataFormU.h"

TImportServerDataForm::TImportServerDataForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TImportServerDataForm>()) {
    ui->setupUi(this);
    setWindowTitle(ApplicationCaption());
    connect(ui->MenuItem2, &QAction::triggered, this, &TImportServerDataForm::MenuItem2Click);
}

TImportServerDataForm::~TImportServerDataForm() = default;

void TImportServerDataForm::MenuItem2Click() { QApplication::quit(); }
