/*
 * When switched off, this names Scintilla's null lexer and gives every style the application
 * palette's text colour on its base colour; when on, it defers to QsciLexerSQL.
 */
#include "SqlHighlighter.h"

#include <QGuiApplication>
#include <QPalette>

TSqlHighlighter::TSqlHighlighter(bool enabled, QObject* parent) : QsciLexerSQL(parent), enabled_(enabled) {}

// Scintilla's "null" lexer leaves every character in the default style.
const char* TSqlHighlighter::lexer() const { return enabled_ ? QsciLexerSQL::lexer() : "null"; }

QColor TSqlHighlighter::defaultColor(int style) const {
    return enabled_ ? QsciLexerSQL::defaultColor(style) : QGuiApplication::palette().color(QPalette::Text);
}

QColor TSqlHighlighter::defaultPaper(int style) const {
    return enabled_ ? QsciLexerSQL::defaultPaper(style) : QGuiApplication::palette().color(QPalette::Base);
}
