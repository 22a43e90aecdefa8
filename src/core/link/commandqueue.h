#pragma once

#include "link/cmdbuffer.h"

#include <QList>
#include <QMutex>

#include <optional>

namespace tl {

// The list of frames waiting for the worker. The user-interface thread appends (and
// clears at shutdown); the worker looks at the head, removes it after its answer, and
// clears the whole list when it gives up. The lock is never held during port I/O.
class TCommandQueue
{
public:
    void Append(TCmdBuffer frame);
    // A copy of the head frame, if any.
    std::optional<TCmdBuffer> Head() const;
    void Clear();
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // A copy of every queued frame, head first (for tests and the traffic view).
    QList<TCmdBuffer> Snapshot() const;
    // Runs `fn` under the queue's lock (the worker clears its busy flag this way, so a
    // frame appended in between is never left unsent).
    template <typename F> auto Locked(F &&fn)
    {
        QMutexLocker lock(&Mutex);
        return fn(Frames);
    }

private:
    mutable QMutex Mutex;
    QList<TCmdBuffer> Frames;
};

} // namespace tl
