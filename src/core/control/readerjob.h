#pragma once

#include "control/joboutcome.h"
#include "control/readerstates.h"
#include "protocol/answer.h"
#include "protocol/request.h"
#include "protocol/requestcontext.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace tl {

class TPrompter;
class TReaderModel;
class TWriteJournal;

// What a job needs of the program around it while it runs and when it ends.
class TJobHost
{
public:
    virtual ~TJobHost() = default;
    virtual TPrompter &JobPrompter() = 0;
    virtual TReaderModel &JobModel() = 0;
    virtual TWriteJournal &JobJournal() = 0;
    virtual bool LinkConnected() const = 0;
    virtual bool LinkReconnecting() const = 0;
    // Closes the port (an identity that never came).
    virtual void CloseLink() = 0;
    // An identity that never came after a confirmed firmware reset: the reader is in its
    // firmware disk (see TConnection::FirmwareSilence).
    virtual bool FirmwareSilence() = 0;
    // Waits for the reader to restart and come back.
    virtual void FollowRestart() = 0;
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

// One flow the user started, in the style of a reply object: it owns its frames and its
// state from its first queued frame on, and ends exactly once with one outcome
// (`finished`). What each kind of flow makes of its answers at the end is its Conclude.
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

    // What the job learnt from its answers so far.
    int Outstanding = 0;        // frames queued and neither answered nor dropped
    bool Refused = false;       // a frame could not be composed: nothing was queued
    bool ErrorSeen = false;     // an error answer belonged to it
    bool BadAnswerSeen = false; // an answer the link could not use was handed to it
    quint8 ErrorAnswerCode = 0; // the code of its first error answer
    bool Dropped = false;       // frames went unanswered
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
    void Answered(const TAnswer &answer, quint64 seq, const QString &resultText, quint8 notice);
    // A frame of the job went unanswered; `exchangedSeq` is the frame that was on the wire.
    void FrameDropped(const TCmdBuffer &frame, quint64 exchangedSeq);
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
