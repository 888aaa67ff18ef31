/*
 * Paints the connection dialog's list items by hand. Each delegate saves the painter and fills the
 * item with the window colour or a gradient. It then draws a picture from a shared list at the
 * top-left corner and the text beside it, and restores the painter. The free helpers paint the
 * gradient, draw a picture only when its index is in the list, and draw single-line text. Each
 * sizeHint keeps the style's width plus the text offset, with a fixed height of 24. The picture
 * lists are held by reference, so they must outlive the delegates.
 */
#include "ConnectionFormDelegates.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Items are as tall as their 24-pixel pictures.
constexpr int kItemHeight = 24;

// The gradient runs horizontally, from grey at the left edge into the window colour at the right
// edge.
void FillWithGradient(QPainter& painter, const QRect& rect, const QColor& window) {
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, QColor(0x80, 0x80, 0x80));
    gradient.setColorAt(1, window);
    painter.fillRect(rect, gradient);
}

// An index outside the list draws nothing, so a row or kind without a picture keeps only its
// background; with 7 pictures, index 7 or -1 is skipped.
void DrawPicture(QPainter& painter, const QRect& rect, const std::vector<QPixmap>& pictures, int index) {
    if (index >= 0 && index < static_cast<int>(pictures.size())) painter.drawPixmap(rect.topLeft(), pictures[index]);
}

// Only the left and top edges move, so the text starts `left` pixels in and `top` pixels down and
// may use the rest of the rectangle.
void DrawText(QPainter& painter, const QRect& rect, int left, int top, const QString& text) {
    painter.drawText(rect.adjusted(left, top, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace

TPictureItemDelegate::TPictureItemDelegate(const std::vector<QPixmap>& pictures, QObject* parent)
    : QStyledItemDelegate(parent), pictures_(pictures) {}

void TPictureItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Saving and restoring keeps this item's font and pen from leaking into the next item the view
    // paints with the same painter.
    painter->save();
    const QRect& rect = option.rect;
    const QColor window = option.palette.color(QPalette::Base);
    if (option.state & QStyle::State_Selected)
        FillWithGradient(*painter, rect, window);
    else
        painter->fillRect(rect, window);
    // The picture is chosen by row, so the box's items must be in the same order as the pictures.
    DrawPicture(*painter, rect, pictures_, index.row());
    QFont font = option.font;
    font.setPointSize(10);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    // A 30-pixel offset clears the 24-pixel picture and leaves a 6-pixel gap.
    DrawText(*painter, rect, 30, 3, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TPictureItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The extra 30 pixels match the text offset, so the style's text width still fits beside the
    // picture.
    return {QStyledItemDelegate::sizeHint(option, index).width() + 30, kItemHeight};
}

TRecentItemDelegate::TRecentItemDelegate(const std::vector<QPixmap>& kindPictures, QObject* parent)
    : QStyledItemDelegate(parent), kindPictures_(kindPictures) {}

void TRecentItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect& rect = option.rect;
    const QColor window = option.palette.color(QPalette::Base);
    const bool selected = option.state & QStyle::State_Selected;
    const bool current = option.state & QStyle::State_HasFocus;
    painter->fillRect(rect, window);
    QColor textColour = option.palette.color(QPalette::Text);
    // Both a selected item and the focused one get the gradient and a grey frame; adjusting by -1
    // keeps the frame's right and bottom lines inside the rectangle.
    if (selected || current) {
        FillWithGradient(*painter, rect, window);
        painter->setPen(QColor(0x80, 0x80, 0x80));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        // A focused item that is not selected gets white text on the gradient.
        if (!selected) textColour = Qt::white;
    }
    const QVariant kind = index.data(Qt::UserRole);
    // An item without a Qt::UserRole value draws no picture at all.
    if (kind.isValid()) DrawPicture(*painter, rect, kindPictures_, kind.toInt());
    painter->setFont(option.font);
    painter->setPen(textColour);
    DrawText(*painter, rect, 35, 5, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TRecentItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The extra 35 pixels match this delegate's text offset.
    return {QStyledItemDelegate::sizeHint(option, index).width() + 35, kItemHeight};
}
