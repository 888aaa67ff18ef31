#pragma once
#include <QPixmap>
#include <QStyledItemDelegate>
#include <vector>

// The connection dialog's owner-drawn items. Both delegates read their pictures from a
// list the dialog owns and keeps for longer than the delegates.

// An item of the kind box or the engine box: a grey-to-window gradient behind the
// selected item, the item's picture (by its row) at the top-left corner and its text
// beside the picture in 10 points.
class TPictureItemDelegate : public QStyledItemDelegate {
public:
    TPictureItemDelegate(const std::vector<QPixmap>& pictures, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const std::vector<QPixmap>& pictures_;
};

// A recent connection: framed with a gradient when selected or current, the picture of
// its server kind (the number in the item's Qt::UserRole; none outside the known kinds)
// and its caption in the list's font.
class TRecentItemDelegate : public QStyledItemDelegate {
public:
    TRecentItemDelegate(const std::vector<QPixmap>& kindPictures, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const std::vector<QPixmap>& kindPictures_;
};
