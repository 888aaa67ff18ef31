#pragma once
#include <QAbstractTableModel>
#include <QObject>
#include <QStyledItemDelegate>
#include <vector>

#include "data/Variant.h"

class TDataSet;
class TQdQuery;

// The link between a query's current dataset and the controls that show it. While it
// is disabled the controls hold nothing of the dataset, so that a worker thread may
// close and reopen it: no control reads it, or is told of it, from that thread.
class TDataSource : public QObject {
    Q_OBJECT

public:
    TDataSource(TQdQuery& query, QObject* parent);

    bool Enabled() const { return enabled_; }
    // Enabling takes the query's dataset of that moment.
    void SetEnabled(bool enabled);
    // Null while disabled, or when the query has no dataset.
    TDataSet* DataSet() const { return dataSet_; }
    // Tells the controls that the dataset's records, or its cursor, changed.
    void NotifyDataChanged();

signals:
    void DataChanged();

private:
    TQdQuery& query_;
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
};

// The grid's view of a data source: it reads the records where the dataset keeps them,
// one record at a time as the view asks for it, so a result of a million rows costs the
// grid nothing until it is painted. Read-only.
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The field type of a column, for delegates (an int of TFieldType; none without one).
    static constexpr int FieldTypeRole = Qt::UserRole + 1;

    TDataSetTableModel(TDataSource& source, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Reset();
    const std::vector<TVariant>& Record(int row) const;

    TDataSource& source_;
    // The record last read: a view reads a row's cells one after another.
    mutable int cachedRow_ = -1;
    mutable std::vector<TVariant> cachedValues_;
};

// The grid's cell drawing: a memo column shows its text, drawn from the cell's top-left
// corner and clipped to the cell; every other cell is drawn as usual.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
