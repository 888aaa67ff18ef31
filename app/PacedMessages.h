#pragma once
#include <QElapsedTimer>

// The pending messages of a run that reports its progress every few rows, processed at
// each report. What the program posts to itself (repaint requests above all) is
// delivered every time. Asking the window system for its input, and running due timers
// and socket notifiers, takes a pass of the event loop with a system call: on a fast
// copy those passes alone made the run several per cent slower, more than their own
// time, as each call into the system leaves the copy's caches cold. That pass comes
// when `intervalMs` have gone by since the last, a delay no one sees.
class TPacedMessages {
public:
    explicit TPacedMessages(int intervalMs);

    void Process();
    // The next Process makes the full pass.
    void Restart();

private:
    int intervalMs_;
    QElapsedTimer sinceFullPass_;
};
