/*
 * Builds a toolbar of ten actions that step the data source's dataset, and keeps their enabled
 * states in line with its state. Each action runs its step through RunGuarded and then calls
 * NotifyDataChanged. The resulting DataChanged signal reaches UpdateButtons and any other
 * listener, such as the grid model, so that each re-reads the dataset.
 */
#include "DBNavigator.h"

#include <QAction>

#include "DataSetModel.h"
#include "Guard.h"
#include "data/DataSet.h"

TDBNavigator::TDBNavigator(TDataSource& source, QWidget* parent) : QToolBar(parent), source_(source) {
    setIconSize(QSize(16, 16));
    AddButton("First", QStringLiteral("|\u25C0"), [](TDataSet& d) { d.First(); });
    AddButton("Prior", QStringLiteral("\u25C0"), [](TDataSet& d) { d.Prior(); });
    AddButton("Next", QStringLiteral("\u25B6"), [](TDataSet& d) { d.Next(); });
    AddButton("Last", QStringLiteral("\u25B6|"), [](TDataSet& d) { d.Last(); });
    AddButton("Insert", QStringLiteral("+"), [](TDataSet& d) { d.Insert(); });
    AddButton("Delete", QStringLiteral("\u2212"), [](TDataSet& d) { d.Delete(); });
    AddButton("Edit", QStringLiteral("\u25B2"), [](TDataSet& d) { d.Edit(); });
    AddButton("Post", QStringLiteral("\u2714"), [](TDataSet& d) { d.Post(); });
    AddButton("Cancel", QStringLiteral("\u2716"), [](TDataSet& d) { d.Cancel(); });
    AddButton("Refresh", QStringLiteral("\u27F3"), [](TDataSet& d) { d.Refresh(); });
    connect(&source_, &TDataSource::DataChanged, this, &TDBNavigator::UpdateButtons);
    UpdateButtons();
}

void TDBNavigator::AddButton(const QString& name, const QString& glyph, std::function<void(TDataSet&)> step) {
    QAction* action = addAction(glyph);
    action->setObjectName(name);
    action->setToolTip(name);
    // The step is moved into the slot. A null dataset (a disabled source) skips the step, but the
    // notification still follows.
    connect(action, &QAction::triggered, this, [this, step = std::move(step)] {
        RunGuarded([&] {
            if (TDataSet* dataSet = source_.DataSet()) step(*dataSet);
        });
        source_.NotifyDataChanged();
    });
}

// Looks an action up by the object name AddButton gave it; any other name yields null.
QAction* TDBNavigator::Button(const QString& name) const { return findChild<QAction*>(name); }

// Three states. With no active dataset every button is off; while editing or inserting only Post,
// Cancel and Delete can be on; while browsing, moves follow Bof and Eof. Every use of d sits
// behind active or browsing, so a null dataset is never dereferenced. For example, on the first
// record First and Prior are off while Next and Last are on.
void TDBNavigator::UpdateButtons() {
    const TDataSet* d = source_.DataSet();
    const bool active = d != nullptr && d->Active();
    const bool editing = active && (d->State() == TDataSetState::dsEdit || d->State() == TDataSetState::dsInsert);
    const bool browsing = active && !editing;
    Button("First")->setEnabled(browsing && !d->Bof());
    Button("Prior")->setEnabled(browsing && !d->Bof());
    Button("Next")->setEnabled(browsing && !d->Eof());
    Button("Last")->setEnabled(browsing && !d->Eof());
    Button("Insert")->setEnabled(browsing);
    // Delete stays available during editing, unlike Edit.
    Button("Delete")->setEnabled(active && !d->IsEmpty());
    Button("Edit")->setEnabled(browsing && !d->IsEmpty());
    Button("Post")->setEnabled(editing);
    Button("Cancel")->setEnabled(editing);
    Button("Refresh")->setEnabled(browsing);
}
