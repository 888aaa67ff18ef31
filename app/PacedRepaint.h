#pragma once
#include <QElapsedTimer>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

// Progress controls that take every value at once but repaint at a pace a person can
// follow. A copy reports its progress every few rows, and a styled progress bar repaints
// itself on the spot for each new value: on a fast copy those repaints alone cost a
// large share of the run. Only requests to repaint are held back; a repaint the window
// system asks for (the window uncovered, say) still shows the controls as they are.
class TPacedRepaint {
public:
    TPacedRepaint(std::initializer_list<QWidget*> widgets, int intervalMs);

    // Runs `change` on the controls; they repaint once `intervalMs` have passed since
    // they last did, with the pending window messages.
    void Change(const std::function<void()>& change);
    // The controls repaint what they hold and, from then on, every change at once again.
    void Resume();

private:
    void SetUpdatesEnabled(bool enabled);

    std::vector<QWidget*> widgets_;
    int intervalMs_;
    QElapsedTimer sinceRepaint_;
};
