#pragma once
#include <Qsci/qscilexersql.h>

// The main window's SQL highlighter, handed to the editors of both SQL dialogs. The window
// keeps it switched off, as its form always has: while off, the editors show the SQL in
// one plain style in the palette's text colours, so it also reads in a dark theme.
class TSqlHighlighter : public QsciLexerSQL {
public:
    // The switch is set once: the editors take the styles when they are given the
    // highlighter.
    TSqlHighlighter(bool enabled, QObject* parent);

    bool Enabled() const { return enabled_; }

    const char* lexer() const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;

private:
    const bool enabled_;
};
