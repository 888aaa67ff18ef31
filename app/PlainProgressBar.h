#pragma once
#include <QProgressBar>

// A progress bar that works out no text it does not show. The bar asks for its text on
// every new value, to learn whether it must repaint, and formats it through the locale
// each time: with the text hidden, that was most of what a copy's progress report cost.
class TPlainProgressBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
    QString text() const override;
};
