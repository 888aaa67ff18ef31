#pragma once
#include <QToolBar>
#include <functional>

class QAction;
class TDataSet;
class TDataSource;

// The record navigator: first, prior, next, last, insert, delete, edit, post, cancel and
// refresh on the data source's dataset. Each button is enabled only where its step can
// be taken, and none while the data source is disabled.
class TDBNavigator : public QToolBar {
    Q_OBJECT

public:
    TDBNavigator(TDataSource& source, QWidget* parent);

    // The buttons by name ("First", "Prior", ... "Refresh"), for tests and tool tips.
    QAction* Button(const QString& name) const;

private:
    void AddButton(const QString& name, const QString& glyph, std::function<void(TDataSet&)> step);
    void UpdateButtons();

    TDataSource& source_;
};
