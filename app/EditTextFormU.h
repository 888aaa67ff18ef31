#pragma once
#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;

namespace Ui {
class TEditTextForm;
}

// The report form of a single-table copy: a headline and the report's lines. It has no
// behaviour of its own; the main window fills it and shows it modally.
class TEditTextForm : public QDialog {
    Q_OBJECT

public:
    explicit TEditTextForm(QWidget* parent = nullptr);
    ~TEditTextForm() override;

    QLabel* lblHeader() const;
    QPlainTextEdit* txtMemo() const;

private:
    std::unique_ptr<Ui::TEditTextForm> ui;
};
