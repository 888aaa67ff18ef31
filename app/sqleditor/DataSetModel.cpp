/*
 * Connects a query's dataset to the grid. TDataSource hands out the dataset while it is enabled
 * and broadcasts DataChanged. TDataSetTableModel resets on that signal and reads cells on demand
 * through a one-record cache. TGridCellDelegate draws memo cells as one line, learning each
 * column's type from the model through FieldTypeRole.
 */
#include "DataSetModel.h"

#include <QPainter>

#include "QdQuery.h"
#include "data/DataSet.h"

namespace {

// Numeric columns are right-aligned in data().
bool IsNumeric(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftFMTBcd: return true;
        default: return false;
    }
}

bool IsMemo(TFieldType type) { return type == ftMemo; }

}  // namespace

TDataSource::TDataSource(TQdQuery& query, QObject* parent) : QObject(parent), query_(query) {
    dataSet_ = query_.GetDataset();
}

// Setting the current state again does nothing and emits nothing. On either change DataChanged
// resets the model, which then reports zero rows while the pointer is null.
void TDataSource::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    dataSet_ = enabled ? query_.GetDataset() : nullptr;
    emit DataChanged();
}

void TDataSource::NotifyDataChanged() { emit DataChanged(); }

TDataSetTableModel::TDataSetTableModel(TDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    connect(&source_, &TDataSource::DataChanged, this, &TDataSetTableModel::Reset);
}

// The cache is cleared inside the reset, so no record read before the change is returned after it.
void TDataSetTableModel::Reset() {
    beginResetModel();
    cachedRow_ = -1;
    cachedValues_.clear();
    endResetModel();
}

// Zero rows or columns while the dataset is absent or inactive keeps the view from calling into
// it.
int TDataSetTableModel::rowCount(const QModelIndex& parent) const {
    const TDataSet* dataSet = source_.DataSet();
    return parent.isValid() || dataSet == nullptr || !dataSet->Active() ? 0 : dataSet->RecordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const {
    const TDataSet* dataSet = source_.DataSet();
    return parent.isValid() || dataSet == nullptr || !dataSet->Active() ? 0 : dataSet->FieldCount();
}

// cachedRow_ is set to -1 before the read, so if ReadRecord throws, the next call reads again
// instead of treating a partly filled vector as the row. Painting the 6 cells of row 4 reads the
// record once, then hits the cache five times.
const std::vector<TVariant>& TDataSetTableModel::Record(int row) const {
    if (row != cachedRow_) {
        cachedRow_ = -1;
        source_.DataSet()->ReadRecord(row, cachedValues_);
        cachedRow_ = row;
    }
    return cachedValues_;
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const TFieldType type = source_.DataSet()->Fields(index.column()).DataType();
    switch (role) {
        case FieldTypeRole: return static_cast<int>(type);
        case Qt::TextAlignmentRole:
            return IsNumeric(type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::DisplayRole:
            try {
                const TVariant& value = Record(index.row())[static_cast<size_t>(index.column())];
                if (value.IsNull()) return {};
                // Binary values say what they are, as the grid has always shown them.
                if (IsBlobFieldType(type) && !IsMemo(type) && type != ftWideMemo) return QStringLiteral("(BLOB)");
                return QString::fromStdString(value.ToString());
            } catch (const std::exception&) {
                return {};  // an unreadable value shows as empty
            }
        default: return {};
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers count from 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromStdString(source_.DataSet()->Fields(section).FieldName());
}

// A cell without a type (an invalid variant) is drawn the standard way. save and restore keep the
// clip and pen from reaching the next cell.
void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    bool isMemo = false;
    const QVariant type = index.data(TDataSetTableModel::FieldTypeRole);
    if (type.isValid()) isMemo = IsMemo(static_cast<TFieldType>(type.toInt()));
    if (!isMemo) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    // One line from the cell's top-left corner, inset as the grid insets every text: a
    // second line cut in half by the row's edge reads as garbage.
    QString text = index.data(Qt::DisplayRole).toString();
    // CRLF is replaced first so that the pair becomes one space, not two: "a\r\nb" becomes "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}
