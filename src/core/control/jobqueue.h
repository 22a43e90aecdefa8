#pragma once

#include "control/readerjob.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace tl {

// The jobs under way, in the order they were started. A job started composes its own
// frames (TReaderJob::Compose), which are queued whole at the end, or not at all when a
// frame cannot be composed. Jobs end in the order they started, each once its last frame
// was answered or dropped.
class TJobQueue : public QObject
{
    Q_OBJECT
public:
    explicit TJobQueue(TJobHost &host, QObject *parent = nullptr);

    // Hands a committed job's frames to the link.
    std::function<void(const QList<TCmdBuffer> &)> Send;
    // Called with a committed job before its first frame goes out; false keeps its frames
    // back and ends it refused.
    std::function<bool(TReaderJob &)> BeforeSend;
    // Whether a job of `action` may start now; one that may not is refused as not
    // connected before anything is queued. Unset: every job may.
    std::function<bool(tl::TReaderStates::TAction action)> Admit;

    // Creates the job of `action` with `order`, lets it compose its frames and queues them
    // (Begin, Compose, Commit). True when every request was composed (the job may still be
    // refused as it is queued). Not called while a job is being composed.
    bool Start(tl::TReaderStates::TAction action, const TJobOrder &order = {});

    // The frames of a job composed by hand (tests): every Begin is paired with one Commit; true for the outermost,
    // which creates the job of `action` (an inner one joins it).
    bool Begin(tl::TReaderStates::TAction action);
    // The job being composed (null outside Begin/Commit).
    TReaderJob *Composing() const { return Building.get(); }
    void Add(TJobFrame item);
    void Commit();

    std::shared_ptr<TReaderJob> Find(quint32 id) const;
    // An id for a job that runs past the queue (a block write).
    quint32 TakeId() { return NextId++; }
    // The job the last flow procedure started (0 when none).
    quint32 LastId() const { return Last; }
    // Frames queued or being exchanged, over every job.
    int Outstanding() const;
    // An identity request is still waiting for its answer.
    bool IdentityPending() const;

    // The link answered and took off a frame of job `id`.
    void FrameAnswered(quint32 id);
    // The link dropped frames unanswered; `exchangedSeq` was the one on the wire;
    // `portGone` when the device went away.
    void FramesDropped(const QList<TCmdBuffer> &frames, quint64 exchangedSeq, bool portGone = false);

Q_SIGNALS:
    void JobStarted(quint32 id, tl::TReaderStates::TAction action);
    // Nothing is queued or being exchanged any more; gaveUp when frames were dropped
    // since the last time.
    void Idled(bool gaveUp);

private:
    void Settle();

    TJobHost &Host;
    std::map<quint32, std::shared_ptr<TReaderJob>> Jobs;
    std::shared_ptr<TReaderJob> Building;
    QList<TJobFrame> Batch;
    int Depth = 0;
    quint32 NextId = 1;
    quint64 NextSeq = 1;
    quint32 Last = 0;
    bool DroppedSinceIdle = false;
};

} // namespace tl
