#include "SqlEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// One of the indicators Scintilla leaves to its containers.
constexpr int kLinkIndicator = 8;

}  // namespace

TSqlEditor::TSqlEditor(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(true);
    // A fixed-pitch font in the platform's default rendering, which is also what draft
    // quality asks for: nothing is traded for looks.
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font_.setFixedPitch(true);
    font_.setStyleHint(QFont::Monospace);
    setTabWidth(2);
    setIndentationsUseTabs(true);
    // Tab and Shift+Tab indent and unindent the selected lines; the caret never goes past
    // a line's end and Tab does not line up with the words of the line above.
    setTabIndents(true);
    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(120);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 4);  // a small gap between the numbers and the text
    // The horizontal scroll bar follows the longest line instead of a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    indicatorDefine(QsciScintilla::PlainIndicator, kLinkIndicator);
    setIndicatorForegroundColor(QColor(0, 0, 255), kLinkIndicator);
    ApplyFont();
}

std::string_view TSqlEditor::TextBytes() const {
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    const auto length = static_cast<size_t>(SendScintilla(SCI_GETLENGTH));
    return bytes == nullptr ? std::string_view() : std::string_view(bytes, length);
}

std::string TSqlEditor::Text() const { return std::string(TextBytes()); }

void TSqlEditor::SetText(const std::string& text) { setText(QString::fromStdString(text)); }

bool TSqlEditor::HasSelection() const {
    return SendScintilla(SCI_GETSELECTIONSTART) != SendScintilla(SCI_GETSELECTIONEND);
}

std::string TSqlEditor::SelectedText() const {
    const auto start = static_cast<size_t>(SendScintilla(SCI_GETSELECTIONSTART));
    const auto end = static_cast<size_t>(SendScintilla(SCI_GETSELECTIONEND));
    return std::string(TextBytes().substr(start, end - start));
}

int TSqlEditor::CaretPosition() const { return static_cast<int>(SendScintilla(SCI_GETCURRENTPOS)); }

std::string TSqlEditor::CaretLineText() const {
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(CaretPosition()));
    const auto start = static_cast<size_t>(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    const auto end = static_cast<size_t>(SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
    return std::string(TextBytes().substr(start, end - start));
}

std::string TSqlEditor::WordAt(int position) const {
    if (position < 0) return {};
    const auto start =
        static_cast<size_t>(SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L));
    const auto end = static_cast<size_t>(SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1L));
    return std::string(TextBytes().substr(start, end - start));
}

void TSqlEditor::SetFontSize(int points) {
    font_.setPointSize(points);
    ApplyFont();
}

void TSqlEditor::setLexer(QsciLexer* lexer) {
    QsciScintilla::setLexer(lexer);
    // The lexer brings fonts of its own for its styles; the editor keeps its fixed-pitch
    // font and size on all of them (their colours, bold and italics stay the lexer's).
    ApplyFont();
}

void TSqlEditor::ApplyFont() {
    if (lexer() == nullptr) setFont(font_);
    setMarginsFont(font_);
    const QByteArray family = font_.family().toUtf8();
    for (unsigned long style = 0; style <= STYLE_MAX; ++style) {
        SendScintilla(SCI_STYLESETFONT, style, family.constData());
        SendScintilla(SCI_STYLESETSIZE, style, static_cast<long>(font_.pointSize()));
    }
    setMarginWidth(0, QStringLiteral("00000"));
}

void TSqlEditor::paste() {
    QsciScintilla::paste();
    if (onPaste) onPaste();
}

void TSqlEditor::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown && onKeyDown(*event)) {
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
    // Scintilla pastes a key's paste itself, past the paste() slot.
    if (event->matches(QKeySequence::Paste) && onPaste) onPaste();
}

void TSqlEditor::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) ClearLink();
    if (onKeyUp && onKeyUp(*event)) {
        event->accept();
        return;
    }
    QsciScintilla::keyReleaseEvent(event);
}

void TSqlEditor::mouseMoveEvent(QMouseEvent* event) {
    QsciScintilla::mouseMoveEvent(event);
    if (event->modifiers() & Qt::ControlModifier)
        ShowLinkAt(event->position().toPoint());
    else
        ClearLink();
}

void TSqlEditor::leaveEvent(QEvent* event) {
    ClearLink();
    QsciScintilla::leaveEvent(event);
}

void TSqlEditor::ShowLinkAt(const QPoint& point) {
    const long position =
        SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()), static_cast<long>(point.y()));
    const std::string word = WordAt(static_cast<int>(position));
    if (word.empty() || !onMouseLink || !onMouseLink(word)) {
        ClearLink();
        return;
    }
    const int start = static_cast<int>(SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L));
    if (start == linkStart_) return;
    ClearLink();
    linkStart_ = start;
    linkEnd_ = start + static_cast<int>(word.size());
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kLinkIndicator));
    SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(linkStart_), static_cast<long>(word.size()));
}

void TSqlEditor::ClearLink() {
    if (linkStart_ < 0) return;
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kLinkIndicator));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
    linkStart_ = linkEnd_ = -1;
}
