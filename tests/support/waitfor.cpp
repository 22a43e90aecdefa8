/*
 * Serves events until the condition holds or time runs out; the condition is tested first, so one
 * already true passes even with a time-out of 0.
 */
#include "waitfor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tl::test {

bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer look;
    // Its ticks wake WaitForMoreEvents, which could otherwise sleep past the deadline.
    look.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace tl::test
