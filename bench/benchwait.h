#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace tl::bench {

// Runs the event loop until `done` says so or `ms` have passed; false on the time-out.
// Sleeps in the event loop between events.
inline bool Wait(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace tl::bench
