/*
 * Gathers the frames of a job into a batch, sends them stamped with the job's id, and finishes the
 * job once none of them is outstanding. Start runs Begin, the composing and Commit in one go;
 * FrameAnswered and FramesDropped then bring the counts down, and Settle ends what has reached
 * zero. Nothing here takes a lock, so the calls must come from one thread.
 */
#include "control/jobqueue.h"

namespace tl {

TJobQueue::TJobQueue(TJobHost &host, QObject *parent) : QObject(parent), Host(host)
{
}

bool TJobQueue::Begin(TReaderStates::TAction action)
{
    // A nested Begin only deepens the count and its action is ignored, yet it needs its own
    // Commit: two Begins send at the second Commit.
    if (Depth++ > 0)
        return false;
    Building = TReaderJob::Make(NextId++, action, Host);
    Batch.clear();
    return true;
}

bool TJobQueue::Start(TReaderStates::TAction action, const TJobOrder &order)
{
    const bool outermost = Begin(action);
    Q_ASSERT(outermost);
    TReaderJob &job = *Building;
    job.Order = order;
    bool whole = false;
    if (!job.Order.Before || job.Order.Before(job)) {
        TJobComposer composer(Host, job);
        job.Compose(composer);
        // Taken before Commit, so a true result does not tell that the frames went out: Admit or
        // BeforeSend may still refuse them.
        whole = !job.Refused;
        Batch << composer.Take();
    } else {
        job.Refused = true;
    }
    Commit();
    return whole && outermost;
}

void TJobQueue::Add(TJobFrame item)
{
    Batch.append(std::move(item));
}

void TJobQueue::Commit()
{
    if (Depth == 0 || --Depth > 0)
        return;
    // Building and Batch are emptied before any signal or hook runs, so a handler can begin
    // another job.
    const std::shared_ptr<TReaderJob> job = std::move(Building);
    Building.reset();
    Last = job->Id();
    Jobs[job->Id()] = job;
    QList<TJobFrame> items;
    items.swap(Batch);
    if (!job->Refused && Admit && !Admit(job->Action()))
        job->Refuse(TOutcomeCode::NotConnected, OutcomeText(TOutcomeCode::NotConnected), true);
    Q_EMIT JobStarted(job->Id(), job->Action());
    if (!job->Refused) {
        QList<TCmdBuffer> frames;
        for (TJobFrame &item : items) {
            item.Frame.Tag = job->Id();
            item.Frame.Seq = NextSeq++;
            job->Queued(item);
            frames << item.Frame;
        }
        // The journal knows of a write before its first block goes out; a write it cannot
        // know of does not go out at all, unless the user said to go on without it.
        if (BeforeSend && !BeforeSend(*job)) {
            job->Refused = true;
            // These frames will never be answered; with a count left, Settle would keep the job
            // for good.
            job->Outstanding = 0;
        } else if (!frames.isEmpty() && Send) {
            Send(frames);
        }
    }
    Settle();
}

std::shared_ptr<TReaderJob> TJobQueue::Find(quint32 id) const
{
    const auto it = Jobs.find(id);
    return it == Jobs.end() ? nullptr : it->second;
}

int TJobQueue::Outstanding() const
{
    // Frames still in an open batch count too.
    int n = int(Batch.size());
    for (const auto &[id, job] : Jobs)
        n += job->Outstanding;
    return n;
}

bool TJobQueue::IdentityPending() const
{
    for (const auto &[id, job] : Jobs)
        if (job->Action() == TReaderStates::TAction::Connect && job->Outstanding > 0)
            return true;
    return false;
}

void TJobQueue::FrameAnswered(quint32 id)
{
    if (const std::shared_ptr<TReaderJob> job = Find(id))
        job->Outstanding = qMax(0, job->Outstanding - 1);
    Settle();
}

void TJobQueue::FramesDropped(const QList<TCmdBuffer> &frames, quint64 exchangedSeq, bool portGone)
{
    for (const TCmdBuffer &frame : frames)
        if (const std::shared_ptr<TReaderJob> job = Find(frame.Tag))
            job->FrameDropped(frame, exchangedSeq, portGone);
    DroppedSinceIdle = true;
    Settle();
}

void TJobQueue::Settle()
{
    for (auto it = Jobs.begin(); it != Jobs.end();) {
        if (it->second->Outstanding > 0) {
            ++it;
            continue;
        }
        const quint32 id = it->first;
        const std::shared_ptr<TReaderJob> job = std::move(it->second);
        it = Jobs.erase(it);
        // Already off the map, so a Settle reached from within Finish cannot finish it twice.
        job->Finish();
        // Ending a job may start or end others (a clean-up close, a reconnect).
        it = Jobs.upper_bound(id);
    }
    if (Outstanding() > 0)
        return;
    // Cleared before the signal, so drops during its handlers count towards the next idle.
    const bool gaveUp = DroppedSinceIdle;
    DroppedSinceIdle = false;
    Q_EMIT Idled(gaveUp);
}

} // namespace tl
