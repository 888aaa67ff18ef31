#pragma once
#include <QFrame>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "SqlEditor.h"

class QListView;
class QModelIndex;
class QPainter;
class QSizeGrip;
class QStyleOptionViewItem;
class TCompletionItems;

// The completion popup of the SQL editor: one for all tabs of a page control. It opens
// at an editor's caret, lists the items its owner collects for the text typed since the
// last end-of-token character before the caret (the current string), and lets typing go
// on in the editor, asking its owner for a new list at every change. Choosing an item
// replaces the current string, or after a period only what follows the last period, so
// that "o.na" becomes "o.name". The owner also draws the items.
class TCompletionPopup : public QFrame {
    Q_OBJECT

public:
    // What ends the current string when typed before the caret: blanks, the line's
    // control characters and these.
    static constexpr const char* kEndOfTokenChars = " ()[]:,";
    static constexpr int kItemHeight = 17;
    static constexpr int kVisibleRows = 12;

    explicit TCompletionPopup(QWidget* parent);
    ~TCompletionPopup() override;

    // The list, filled by the owner's handlers.
    std::vector<std::string>& ItemList() { return items_; }
    const std::vector<std::string>& ItemList() const { return items_; }
    std::string CurrentString() const { return currentString_; }
    // The selected item, -1 when none.
    int Position() const;
    void SetPosition(int position);
    TSqlEditor* Editor() const { return editor_; }

    // Opens at `editor`'s caret after onExecute has filled the list; stays closed when the
    // list is empty. A failure of onExecute propagates and leaves the popup closed.
    void Execute(TSqlEditor& editor);
    // Replaces the current string (or what follows its last period) with the selected
    // item and closes.
    void ChooseSelected();
    void Close();
    bool IsOpen() const { return isVisible(); }

    std::function<void()> onExecute;
    std::function<void(int& position)> onSearchPosition;
    std::function<void(QPainter&, const QStyleOptionViewItem&, int index)> onPaintItem;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the current string from the editor; false when the caret has left it.
    bool ReadCurrentString();
    void ReloadList();
    void AfterTyping();
    void FitHeight();
    void PlaceAtCaret();

    QPointer<TSqlEditor> editor_;
    std::vector<std::string> items_;
    std::string currentString_;
    int tokenStart_ = -1;  // byte position where the current string begins
    QListView* list_;
    QSizeGrip* grip_;
    TCompletionItems* model_;
};
