#pragma once
#include <QMainWindow>
#include <memory>

namespace Ui {
class TImportServerDataForm;
}

// The main window: the two connections of a transfer and its three transfer modes.
class TImportServerDataForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TImportServerDataForm(QWidget* parent = nullptr);
    ~TImportServerDataForm() override;

private slots:
    void MenuItem2Click();

private:
    std::unique_ptr<Ui::TImportServerDataForm> ui;
};
