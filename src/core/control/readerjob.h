#pragma once

#include "control/joboutcome.h"
#include "control/readerstates.h"
#include "protocol/answer.h"
#include "protocol/request.h"
#include "protocol/requestcontext.h"
#include "protocol/requestframe.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tl {

class TPrompter;
class TReaderModel;
class TWriteJournal;

// What a job needs of the program around it while it composes, runs and ends.
class TJobHost
{
public:
    virtual ~TJobHost() = default;
    virtual TPrompter &JobPrompter() = 0;
    virtual TReaderModel &JobModel() = 0;
    virtual TWriteJournal &JobJournal() = 0;
    virtual bool LinkConnected() const = 0;
    virtual bool LinkReconnecting() const = 0;

    // Composing. The frame of `request` (none: the raw panel's texts as typed) to the
    // address the panel holds, shown in the panel and the info log as it is composed.
    virtual TRequestFrame ComposeFrame(const std::optional<TRequest> &request) = 0;
    // A line for the info log between a job's frames.
    virtual void LogLine(const QString &line) = 0;
    // The largest data payload of one memory-write frame.
    virtual int PieceBytes() const = 0;
    // The window writes its controls into the model (before a write takes the options).
    virtual void FormToModel() = 0;
    // The panel's address becomes the reader's own (a firmware reset goes there whatever
    // the panel held).
    virtual void UseReaderAddress() = 0;

    // While it runs. Closes the port (an identity that never came).
    virtual void CloseLink() = 0;
    // An identity that never came after a confirmed firmware reset: the reader is in its
    // firmware disk (see TConnection::FirmwareSilence).
    virtual bool FirmwareSilence() = 0;
    // Waits for the reader to restart and come back (after a firmware reset: its disk may
    // come instead).
    virtual void FollowRestart(bool firmware) = 0;
    // Takes the frames of job `id` still waiting in the link's queue off it, all but the
    // one of `answeredSeq` (the link takes that off itself).
    virtual QList<TCmdBuffer> WithdrawFrames(quint32 id, quint64 answeredSeq) = 0;
    // Closes memory areas a failed write left open, as a job of its own.
    virtual void CloseAreas(const QList<quint8> &areas) = 0;
    // A read or write flow reached its end message (FlowReadEnd or FlowWriteEnd).
    virtual void FlowEndShown(int flowEnd, bool ok, const QString &message) = 0;
    virtual bool VerifyReadBack() const = 0;
};

// A composed frame waiting for its job to be queued, with the request it was built from
// (none for the raw panel's texts) and the block of a write it belongs to.
struct TJobFrame
{
    TCmdBuffer Frame;
    std::optional<TRequest> Request;
    QString Block;
};

class TReaderJob;

// Takes the frames of job `id` out of `frames`, all but the one of `keepSeq`.
QList<TCmdBuffer> TakeJobFrames(QList<TCmdBuffer> &frames, quint32 id, quint64 keepSeq);

// What a job is started with beyond its kind. The flows that compose from the model
// (reads, writes, the firmware reset, the identity request) need nothing here.
struct TJobOrder
{
    // A raw job's one request, with its answer's context and the block of a write it
    // belongs to; none: the raw panel's texts as typed.
    std::optional<TRequest> Request;
    quint8 Kind = KindNone;
    int Index = -1;
    quint8 Notice = FlowPlain;
    QString Block;
    QList<quint8> Areas;    // the areas a clean-up closes
    bool ScensOnly = false; // a read of the scenarios alone
    // Checked before anything is composed (the snapshot before a firmware reset); false
    // refuses the job, with the reason it gave the job.
    std::function<bool(TReaderJob &)> Before;
};

// What a job composes its frames through: typed requests in the order they go out, each
// with its answer's context (kind, index), its end-of-flow mark and the block of a write
// it belongs to. The host makes the frames; a request it cannot make refuses the job
// (nothing of it is queued then), and the composer says so with false.
class TJobComposer
{
public:
    TJobComposer(TJobHost &host, TReaderJob &job) : Host(host), Job(job) {}

    bool Add(const TRequest &request, quint8 notice = FlowPlain, quint8 kind = KindNone, int index = -1,
             const QString &block = QString());
    // The raw panel's texts as typed, or `request` when there is one.
    bool AddOrder(const TJobOrder &order);
    // A block of a write in pieces of at most the host's PieceBytes, every piece composed
    // even after one could not be; true when all were.
    bool AddWrite(int address, const QByteArray &bytes);
    // A block the model holds as hex text of `length` bytes; a text that does not hold
    // exactly the block (which the model should never give) is refused, not written short.
    bool AddModelWrite(int address, int length, const QString &hex);
    void LogLine(const QString &line) { Host.LogLine(line); }

    QList<TJobFrame> Take() { return std::exchange(Items, {}); }

private:
    bool Put(const std::optional<TRequest> &request, quint8 kind, int index, quint8 notice, const QString &block);

    TJobHost &Host;
    TReaderJob &Job;
    QList<TJobFrame> Items;
};

// One flow the user started, in the style of a reply object: it owns its frames and its
// state from its first queued frame on, and ends exactly once with one outcome
// (`finished`). Each kind of flow composes its own requests (Compose), reacts to each of
// its answers (React) and decides what they made of it at the end (Conclude).
class TReaderJob : public QObject, public TReaderStates
{
    Q_OBJECT
public:
    TReaderJob(quint32 id, TAction action, TJobHost &host);
    // The job for a flow of `action`.
    static std::shared_ptr<TReaderJob> Make(quint32 id, TAction action, TJobHost &host);

    quint32 Id() const { return JobId; }
    TAction Action() const { return Kind; }
    bool IsFinished() const { return Done; }
    const TJobOutcome &Outcome() const { return Result; }

    // What it was started with (TJobQueue::Start sets it before Compose).
    TJobOrder Order;
    // Adds its requests, in the order they go out.
    virtual void Compose(TJobComposer &composer);

    // What the job learnt from its answers so far.
    int Outstanding = 0;        // frames queued and neither answered nor dropped
    bool Refused = false;       // a frame could not be composed: nothing was queued
    bool ErrorSeen = false;     // an error answer belonged to it
    bool BadAnswerSeen = false; // an answer the link could not use was handed to it
    quint8 ErrorAnswerCode = 0; // the code of its first error answer
    bool Dropped = false;       // frames went unanswered
    bool PortLost = false;      // ... because the device went away
    bool AnswerSeen = false;    // an answer reached the handler
    bool BoxShown = false;      // its error box is already on screen
    bool RestartSeen = false;   // the reader confirmed the apply or the reset
    bool RestartRefused = false;
    QString JournalId; // the device identifier the write is journalled under

    // Refuses the job before anything goes out, for `code`; `why` is its message, shown
    // in a box when `box` (a write's own end then follows without a second box).
    void Refuse(TOutcomeCode code, const QString &why, bool box);
    // An error answer, or an answer the link gave up on, belonged to the job.
    void NoteError(const TAnswer &answer);

    // The frames of the job as they are queued: remembers its area requests, its apply
    // and its memory writes by sequence, so their answers (or their loss) are told apart.
    void Queued(const TJobFrame &item);
    // The blocks of a write in the order they go out.
    QStringList PlannedBlocks() const;
    // An answer to one of the job's frames; `notice` is the end-of-flow mark of its frame.
    // The job reacts to it (React), then counts what the reader took.
    void Answered(const TAnswer &answer, quint64 seq, const QString &resultText, quint8 notice);
    // A frame of the job went unanswered; `exchangedSeq` is the frame that was on the wire;
    // `portGone` when the device went away.
    void FrameDropped(const TCmdBuffer &frame, quint64 exchangedSeq, bool portGone = false);
    // What the reader holds of a write that is not made of whole blocks (an upload taken
    // piece by piece): replaces the blocks taken so far, in the outcome and the journal.
    void SetTaken(const QStringList &taken);
    // Ends the job: its outcome is decided, shown where it must be, and `finished` sent.
    void Finish();

Q_SIGNALS:
    // The reader accepted every piece of one block of a write.
    void blockTaken(const QString &block);
    void finished(const tl::TJobOutcome &outcome);

protected:
    // What the answer to frame `seq` means for the job: an error noted (a refused apply or
    // reset with its box), a confirmed restart followed.
    virtual void React(const TAnswer &answer, quint64 seq);
    // Decides the outcome from what the answers said. `failed`: a frame refused, dropped
    // or answered with an error.
    virtual void Conclude(TJobOutcome &outcome, bool failed) = 0;
    // Fails for `code` with `text`, shown in a box unless one is already on screen (or
    // `box` is false).
    void Fail(TJobOutcome &outcome, TOutcomeCode code, const QString &text, bool box = true);
    // What the answers said went wrong: refused, an error answer, a bad answer, or none
    // (NoAnswer).
    TOutcomeCode FailureCode() const;
    void EndMessage(quint8 notice);

    TJobHost &Host;
    bool EndShown = false; // its end-of-flow message was shown
    TOutcomeCode EndCode = TOutcomeCode::Ok;
    QString EndText;
    bool ApplyLost = false; // the apply went out and its answer never came
    QString LastAnswer;
    QList<quint8> OpenAreas;
    // Why it was refused before anything went out (Refuse).
    TOutcomeCode RefusedCode = TOutcomeCode::BadInput;
    QString RefusedWhy;
    bool RefusedBox = false;

private:
    quint32 JobId;
    TAction Kind;
    bool Done = false;
    TJobOutcome Result;
    quint64 ApplySeq = 0;
    std::map<quint64, std::pair<quint8, quint8>> AreaFrames; // seq -> area, SubOpen or SubClose
    // The memory writes by sequence, each with the block it belongs to, and how many
    // pieces of each block are still unanswered.
    std::map<quint64, QString> BlockFrames;
    QStringList BlockOrder;
    QMap<QString, int> PiecesLeft;
};

} // namespace tl
