#pragma once
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <string>
#include <string_view>

// The SQL editor of a query tab: QScintilla with a fixed-pitch font on every style, the
// lexer's included, tab width 2 with tab indenting, an edge line at column 120, line
// numbers in the gutter, Ctrl+wheel zoom (the control's own), and Ctrl+hover links on
// the words its owner accepts. Text goes in and out as the library's 8-bit (UTF-8)
// strings.
class TSqlEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TSqlEditor(QWidget* parent);

    std::string Text() const;
    void SetText(const std::string& text);
    // Asked of Scintilla itself: QScintilla's own flag stays set after a selection has
    // been typed over.
    bool HasSelection() const;
    std::string SelectedText() const;
    // The editor's own bytes, without a copy; valid until the text changes.
    std::string_view TextBytes() const;
    // The caret's line without its line break.
    std::string CaretLineText() const;
    // The caret's position in TextBytes().
    int CaretPosition() const;

    // The point size of every style.
    int FontSize() const { return font_.pointSize(); }
    void SetFontSize(int points);
    void setLexer(QsciLexer* lexer = nullptr) override;

    // The word at a position of TextBytes(), as the control delimits words.
    std::string WordAt(int position) const;

    // What the owner is told. A key handler returns true to consume the key.
    std::function<bool(const QKeyEvent&)> onKeyDown;
    std::function<bool(const QKeyEvent&)> onKeyUp;
    std::function<void()> onPaste;
    // Whether the word under the mouse may show as a link while Ctrl is held.
    std::function<bool(const std::string& word)> onMouseLink;

    // The range shown as a link, [start, end) of TextBytes(); -1 when none.
    int LinkStart() const { return linkStart_; }
    int LinkEnd() const { return linkEnd_; }

public slots:
    void paste() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ApplyFont();
    void ShowLinkAt(const QPoint& point);
    void ClearLink();

    QFont font_;
    int linkStart_ = -1;
    int linkEnd_ = -1;
};
