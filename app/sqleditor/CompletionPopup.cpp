/*
 * Runs the SQL editor's completion popup, which is a Qt::Popup frame holding a list view over its
 * own item vector, with a size grip below the list. Execute records the editor and reads the token
 * before the caret. It then lets onExecute fill the items and shows the list at the caret. While
 * the popup is open, the list's event filter passes typed keys to the editor, and AfterTyping
 * re-reads the token and asks onSearchPosition for a new selection. The model reads items_ by
 * reference, so each in-place change to the vector is followed by ReloadList before the view reads
 * it again.
 */
#include "CompletionPopup.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>

#include "Guard.h"
#include "SqlEditor.h"

// The popup's items as its list shows them, read where the popup keeps them.
class TCompletionItems : public QAbstractListModel {
public:
    // Binds to the vector rather than copying it; the popup passes its own items_, so handlers
    // that fill ItemList() change what this model reports.
    TCompletionItems(const std::vector<std::string>& items, QObject* parent)
        : QAbstractListModel(parent), items_(items) {}
    // A flat list: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only display text is served, and a row past the end yields an empty value instead of
        // indexing outside the vector.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return QString::fromStdString(items_[static_cast<size_t>(index.row())]);
    }
    // Nothing changes between begin and end, because the vector was already changed in place; the
    // reset only makes the view drop its rows and ask rowCount and data again.
    void Reload() {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<std::string>& items_;
};

namespace {

// Lets the owner draw items through onPaintItem and falls back to the standard drawing. Every row
// is kItemHeight tall, which FitHeight relies on.
class TCompletionItemDelegate : public QStyledItemDelegate {
public:
    explicit TCompletionItemDelegate(TCompletionPopup& popup) : QStyledItemDelegate(&popup), popup_(popup) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (popup_.onPaintItem)
            popup_.onPaintItem(*painter, option, index.row());
        else
            QStyledItemDelegate::paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), TCompletionPopup::kItemHeight};
    }

private:
    TCompletionPopup& popup_;
};

// Bytes below 33 (space, tab, CR, LF and other control bytes) end a token. Casting to unsigned
// char keeps bytes of 128 and above, such as UTF-8 sequences, inside the token. A zero byte is
// caught by the first test, so strchr matching the terminator never decides anything.
bool EndsToken(char c) {
    return static_cast<unsigned char>(c) < 33 || std::strchr(TCompletionPopup::kEndOfTokenChars, c) != nullptr;
}

}  // namespace

TCompletionPopup::TCompletionPopup(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName("Completion");
    setFrameShape(QFrame::Box);
    list_ = new QListView(this);
    model_ = new TCompletionItems(items_, this);
    list_->setModel(model_);
    list_->setItemDelegate(new TCompletionItemDelegate(*this));
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Key presses on the focused list reach eventFilter first, which is how typing continues in
    // the editor.
    list_->installEventFilter(this);
    // A double click chooses the item just as Return does.
    connect(list_, &QListView::doubleClicked, this, [this] { ChooseSelected(); });
    setFocusProxy(list_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_);
    // The stretch pushes the grip into the right-hand corner; FitHeight adds the grip's height to
    // the popup.
    auto* gripRow = new QHBoxLayout();
    gripRow->addStretch();
    grip_ = new QSizeGrip(this);
    gripRow->addWidget(grip_);
    layout->addLayout(gripRow);
    // FitHeight later changes only the height, so the width stays at 320 unless the grip is
    // dragged.
    resize(320, 220);
}

TCompletionPopup::~TCompletionPopup() = default;

int TCompletionPopup::Position() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Any out-of-range position, including -1 and every position on an empty list, leaves no current
// item, which ChooseSelected and Return treat as no choice. For example, with 5 items a position
// of 5 clears the list.
void TCompletionPopup::SetPosition(int position) {
    if (position < 0 || position >= static_cast<int>(items_.size())) {
        list_->setCurrentIndex(QModelIndex());
        list_->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(position);
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
}

// Walks back from the caret to the first token-ending byte or the start of the caret's line. For
// the line "select o.na" with the caret after "na", the walk stops at the space, so tokenStart_ is
// the position of 'o' and the current string is "o.na". Positions are byte offsets into TextBytes,
// as Scintilla positions are.
bool TCompletionPopup::ReadCurrentString() {
    if (editor_ == nullptr) return false;
    const std::string_view text = editor_->TextBytes();
    const int caret = editor_->CaretPosition();
    const long line =
        editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const int lineStart = static_cast<int>(
        editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    int start = caret;
    while (start > lineStart && !EndsToken(text[static_cast<size_t>(start - 1)])) --start;
    tokenStart_ = start;
    currentString_ = std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(caret - start)));
    return true;
}

void TCompletionPopup::ReloadList() { model_->Reload(); }

// editor_ must be set before ReadCurrentString, which reads from it. If onExecute throws, the
// items are cleared and reloaded so the view keeps no rows of a half-filled vector, and the
// exception goes on to the caller.
void TCompletionPopup::Execute(TSqlEditor& editor) {
    editor_ = &editor;
    ReadCurrentString();
    if (onExecute) {
        try {
            onExecute();
        } catch (...) {
            items_.clear();
            ReloadList();
            Close();
            throw;
        }
    }
    ReloadList();
    if (items_.empty()) {
        Close();
        return;
    }
    // Focusing the list is what routes later key presses through eventFilter.
    SetPosition(0);
    FitHeight();
    PlaceAtCaret();
    show();
    list_->setFocus();
}

// For example, with 3 items, frame widths of 1 and a grip 16 high, the height is 3*17 + 2*(1+1) +
// 16 = 71. An empty list still gets one row's height, and 30 items show 12 rows and scroll.
void TCompletionPopup::FitHeight() {
    // Up to a dozen rows at a time; a short list gets a short popup.
    const int rows = std::min(static_cast<int>(items_.size()), kVisibleRows);
    const int chrome = 2 * (frameWidth() + list_->frameWidth()) + grip_->sizeHint().height();
    resize(width(), std::max(rows, 1) * kItemHeight + chrome);
}

// The caret's point is in viewport coordinates. Adding the line's text height puts the popup's top
// edge just below the caret line, and mapToGlobal is needed because a popup is a top-level window.
void TCompletionPopup::PlaceAtCaret() {
    const auto caret = static_cast<unsigned long>(editor_->CaretPosition());
    const int x = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, caret));
    const int y = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret));
    const long line = editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    const int height = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    move(editor_->viewport()->mapToGlobal(QPoint(x, y + height)));
}

void TCompletionPopup::Close() { hide(); }

// The range runs from the replacement start to the caret as it is now. For example, with
// tokenStart_ 7 and current string "o.na", the last period is at 1, so replacement starts at 9.
// The item "name" replaces "na", and the caret moves to 13.
void TCompletionPopup::ChooseSelected() {
    const int position = Position();
    if (position < 0 || editor_ == nullptr) {
        Close();
        return;
    }
    // After a period the text before it (a table or alias) stays; only the part being
    // completed is replaced.
    int replaceFrom = tokenStart_;
    const size_t lastPeriod = currentString_.rfind('.');
    if (lastPeriod != std::string::npos) replaceFrom += static_cast<int>(lastPeriod) + 1;
    const std::string& item = items_[static_cast<size_t>(position)];
    const auto caret = static_cast<unsigned long>(editor_->CaretPosition());
    editor_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(replaceFrom),
                           static_cast<long>(caret));
    // The length is passed explicitly, so Scintilla takes exactly the item's bytes.
    editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(item.size()), item.c_str());
    editor_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(replaceFrom + item.size()));
    Close();
}

// The popup closes when the token start moves. Typing a space puts the caret after a token-ending
// byte, so the start becomes the caret itself. failed stays true unless the handler returns
// normally, and the list is reloaded before that test so the view never keeps rows from a vector
// the handler changed.
void TCompletionPopup::AfterTyping() {
    const int previousStart = tokenStart_;
    if (!ReadCurrentString() || tokenStart_ != previousStart) {
        Close();
        return;
    }
    int position = Position();
    bool failed = true;
    RunGuarded([&] {
        if (onSearchPosition) onSearchPosition(position);
        failed = false;
    });
    ReloadList();
    if (failed) {
        Close();
        return;
    }
    FitHeight();
    SetPosition(position);
}

// Only the list's events are handled, and only while an editor is set. Return, Enter or Tab
// without a current item closes the popup and falls through, so the editor receives the key
// itself, for example a newline. The editor handles every forwarded key synchronously, so
// AfterTyping sees the text the key produced; after the close above the popup is no longer open
// and nothing is re-read.
bool TCompletionPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_ || editor_ == nullptr) return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) return true;  // the editor saw the press
    if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return false;  // the list moves its selection
        case Qt::Key_Escape: Close(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            if (Position() >= 0) {
                ChooseSelected();
                return true;
            }
            Close();
            break;
        default: break;
    }
    // Everything else is typing: the editor takes it, and the list follows what it made.
    QApplication::sendEvent(editor_, key);
    if (IsOpen()) AfterTyping();
    return true;
}
