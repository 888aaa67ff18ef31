#include "EditTextFormU.h"

#include "ui_EditTextFormU.h"

namespace {
// The form's texts are sized in pixels, like its window; Qt scales both for the screen.
void SetFontPixelSize(QWidget& widget, int pixels) {
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}
}  // namespace

TEditTextForm::TEditTextForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TEditTextForm>()) {
    ui->setupUi(this);
    SetFontPixelSize(*ui->lblHeader, 24);
    SetFontPixelSize(*ui->txtMemo, 16);
}

TEditTextForm::~TEditTextForm() = default;

QLabel* TEditTextForm::lblHeader() const { return ui->lblHeader; }

QPlainTextEdit* TEditTextForm::txtMemo() const { return ui->txtMemo; }
