/*
 * Change disables updates on every widget, applies the change, and re-enables updates only once
 * the interval since the last repaint has passed.
 */
#include "PacedRepaint.h"

#include <QWidget>

TPacedRepaint::TPacedRepaint(std::initializer_list<QWidget*> widgets, int intervalMs)
    : widgets_(widgets), intervalMs_(intervalMs) {}

void TPacedRepaint::Change(const std::function<void()>& change) {
    SetUpdatesEnabled(false);
    change();
    // An invalid timer, as on the first call or after Resume, never holds the repaint back.
    if (sinceRepaint_.isValid() && !sinceRepaint_.hasExpired(intervalMs_)) return;
    // Enabling updates asks for the repaint, which the next processing of messages does.
    SetUpdatesEnabled(true);
    sinceRepaint_.start();
}

void TPacedRepaint::Resume() {
    SetUpdatesEnabled(true);
    sinceRepaint_.invalidate();
}

void TPacedRepaint::SetUpdatesEnabled(bool enabled) {
    for (QWidget* widget : widgets_) widget->setUpdatesEnabled(enabled);
}
