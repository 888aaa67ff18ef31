/*
 * Process makes a full event-loop pass at most once per interval; between passes it delivers only
 * posted events.
 */
#include "PacedMessages.h"

#include <QCoreApplication>

TPacedMessages::TPacedMessages(int intervalMs) : intervalMs_(intervalMs) {}

void TPacedMessages::Process() {
    if (sinceFullPass_.isValid() && !sinceFullPass_.hasExpired(intervalMs_)) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents();
    sinceFullPass_.start();
}

void TPacedMessages::Restart() { sinceFullPass_.invalidate(); }
