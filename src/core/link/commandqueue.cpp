/*
 * Keeps the waiting frames behind one mutex, taken inside each call, and hands out copies, so a
 * caller never holds a reference into the list once the lock is released.
 */
#include "link/commandqueue.h"

namespace tl {

void TCommandQueue::Append(TCmdBuffer frame)
{
    QMutexLocker lock(&Mutex);
    Frames.append(std::move(frame));
}

std::optional<TCmdBuffer> TCommandQueue::Head() const
{
    QMutexLocker lock(&Mutex);
    if (Frames.isEmpty())
        return std::nullopt;
    return Frames.first();
}

void TCommandQueue::Clear()
{
    QMutexLocker lock(&Mutex);
    Frames.clear();
}

int TCommandQueue::Count() const
{
    QMutexLocker lock(&Mutex);
    return int(Frames.size());
}

QList<TCmdBuffer> TCommandQueue::Snapshot() const
{
    QMutexLocker lock(&Mutex);
    return Frames;
}

} // namespace tl
