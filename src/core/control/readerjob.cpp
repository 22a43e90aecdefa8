#include "control/readerjob.h"

#include "control/prompter.h"
#include "control/readermodel.h"
#include "control/writejournal.h"
#include "lang/strings.h"
#include "protocol/readermap.h"

using namespace Qt::StringLiterals;

namespace tl {

TReaderJob::TReaderJob(quint32 id, int action, TJobHost &host) : Host(host), JobId(id), Kind(action)
{
}

void TReaderJob::Queued(const TJobFrame &item)
{
    const quint64 seq = item.Frame.Seq;
    if (const std::optional<TRequest> &request = item.Request; request && request->Command == CmdWrite) {
        if (request->Sub == SubApply)
            ApplySeq = seq;
        else if (request->Sub == SubOpen || request->Sub == SubClose)
            AreaFrames[seq] = {request->Area, request->Sub};
    }
    if (!item.Block.isEmpty()) {
        BlockFrames[seq] = item.Block;
        if (!BlockOrder.contains(item.Block))
            BlockOrder << item.Block;
        ++PiecesLeft[item.Block];
    }
    ++Outstanding;
}

QStringList TReaderJob::PlannedBlocks() const
{
    return BlockOrder;
}

void TReaderJob::Answered(const TAnswer &answer, quint64 seq, const QString &resultText, quint8 notice)
{
    AnswerSeen = true;
    LastAnswer = resultText;
    if (!answer.Accepted)
        return;
    if (answer.Kind == TAnswerKind::WriteTaken) {
        if (const auto it = BlockFrames.find(seq); it != BlockFrames.end()) {
            const QString block = it->second;
            BlockFrames.erase(it);
            if (--PiecesLeft[block] == 0) {
                Result.Taken << block;
                if (!JournalId.isEmpty())
                    Host.JobJournal().Took(JournalId, block);
                Q_EMIT blockTaken(block);
            }
        }
    }
    // Which memory areas this job holds open on the reader.
    if (const auto area = AreaFrames.find(seq); area != AreaFrames.end()) {
        const auto [number, sub] = area->second;
        if (sub == SubOpen && answer.Kind != TAnswerKind::Error && !OpenAreas.contains(number))
            OpenAreas << number;
        if (sub == SubClose)
            OpenAreas.removeAll(number);
    }
    if (notice == FlowReadEnd || notice == FlowWriteEnd)
        EndMessage(notice);
}

void TReaderJob::EndMessage(quint8 notice)
{
    TReaderModel &model = Host.JobModel();
    TPrompter &prompter = Host.JobPrompter();
    const bool failed = ErrorSeen;
    QString message;
    if (notice == FlowReadEnd) {
        model.Mismatches.clear();
        if (!failed && !model.WrittenOptions.isEmpty() && Host.VerifyReadBack())
            model.CheckReadBack();
        model.WrittenOptions.clear();
        if (failed) {
            message = Str(TStr::AnsReadError);
            prompter.Error(message);
        } else if (!model.Mismatches.isEmpty()) {
            message = Str(TStr::ReadBackMismatch).arg(model.Mismatches.join(u"\r\n"_s));
            prompter.Error(message);
        } else {
            message = Str(TStr::DataReadDone);
            prompter.Information(message);
        }
    } else {
        message = failed ? Str(TStr::AnsWriteError) : Str(TStr::DataWrittenDone);
        if (failed)
            prompter.Error(message);
        else
            prompter.Information(message);
    }
    const bool ok = !failed && (notice != FlowReadEnd || model.Mismatches.isEmpty());
    EndShown = true;
    EndOk = ok;
    EndText = message;
    BoxShown = BoxShown || !ok;
    Host.FlowEndShown(notice, ok, message);
}

void TReaderJob::FrameDropped(const TCmdBuffer &frame, quint64 exchangedSeq)
{
    Outstanding = qMax(0, Outstanding - 1);
    Dropped = true;
    // The apply went out (it was the frame being exchanged) and no answer came back: the
    // reader may well be restarting. The reconnect finds out.
    if (frame.Seq == ApplySeq && frame.Seq == exchangedSeq && !RestartRefused)
        ApplyLost = true;
}

void TReaderJob::SetTaken(const QStringList &taken)
{
    if (taken == Result.Taken)
        return;
    Result.Taken = taken;
    if (!JournalId.isEmpty())
        Host.JobJournal().SetTaken(JournalId, taken);
}

void TReaderJob::Fail(TJobOutcome &outcome, const QString &text)
{
    outcome.Ok = false;
    outcome.Message = text;
    if (!BoxShown) {
        BoxShown = true;
        Host.JobPrompter().Error(text);
    }
}

void TReaderJob::Finish()
{
    if (Done)
        return;
    Done = true;
    const bool failed = Refused || Dropped || ErrorSeen;
    Result.Ok = !failed;
    // Refused with a reason: its box says why; the job's own end (a write's flow end for
    // the window) follows without a second box.
    if (Refused && !RefusedWhy.isEmpty())
        Fail(Result, RefusedWhy);
    Conclude(Result, failed);
    if (Refused && !RefusedWhy.isEmpty()) {
        Result.Ok = false;
        Result.Message = RefusedWhy;
    }
    if (Result.Ok && Result.Message.isEmpty())
        Result.Message = EndText;
    if ((IsWriteAction(Kind) || Kind == ActUpload) && Result.Ok && !JournalId.isEmpty())
        Host.JobJournal().Finish(JournalId);
    Q_EMIT finished(Result);
}

namespace {

// The identity request after the port opened.
class TConnectJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        if (!failed)
            return;
        // The port opened but no reader told its identity: the connection is of no use.
        // After a confirmed firmware reset that is the reader in its disk, told as the
        // port closes. During a reconnect the next attempt tries again, silently.
        if (Host.FirmwareSilence()) {
            outcome.Ok = true;
            outcome.Message = Str(TStr::FirmwareDiskMode);
        } else if (Host.LinkReconnecting()) {
            outcome.Ok = false;
            outcome.Message = Str(TStr::DevInfoReadFailed);
        } else {
            Fail(outcome, Str(TStr::DevInfoReadFailed));
        }
        if (Host.LinkConnected())
            Host.CloseLink();
    }
};

// The options and every scenario; the read-back check rides on its end message.
class TReadJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(failed);
        if (EndShown) {
            outcome.Ok = EndOk;
            outcome.Message = EndText;
            return;
        }
        Fail(outcome, Str(TStr::AnsReadError));
        Host.JobModel().WrittenOptions.clear();
        Host.FlowEndShown(FlowReadEnd, false, outcome.Message);
    }
};

// The option block, the marked scenarios or both, then the apply and its restart.
class TWriteJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        if (EndShown) {
            outcome.Ok = EndOk;
            outcome.Message = EndText;
        }
        if (ApplyLost) {
            // Whether the reader restarted is decided by the reconnect and the read after
            // it; the lost answer alone does not fail the write.
            outcome.Ok = EndShown ? EndOk : !(Refused || ErrorSeen);
            if (!Host.LinkReconnecting())
                Host.FollowRestart();
        } else if (failed && !EndShown) {
            Host.JobModel().WrittenOptions.clear();
            Fail(outcome, Str(TStr::AnsWriteError));
            if (Action() != ActSettingsWrite)
                Host.FlowEndShown(FlowWriteEnd, false, outcome.Message);
        } else if (failed) {
            outcome.Ok = false;
        }
        if (RestartRefused) {
            outcome.Ok = false;
            outcome.Message = Str(TStr::AnsRestartError);
        }
        // A write that failed with a memory area still open closes it again, so the
        // reader is not left half-way through a write.
        if (failed && !OpenAreas.isEmpty() && Host.LinkConnected() && !Host.LinkReconnecting())
            Host.CloseAreas(OpenAreas);
    }
};

// The firmware reset, sent twice: one confirmation is enough.
class TFirmwareJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(failed);
        if (RestartSeen) {
            outcome.Ok = true;
        } else if (BoxShown) {
            outcome.Ok = false;
            outcome.Message = Str(TStr::AnsFirmwareResetError);
        } else {
            Fail(outcome, Str(TStr::AnsFirmwareResetError));
        }
    }
};

// One request from the raw panel, or any lone request.
class TRawJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(failed);
        // The answer itself (or the refused request) is already in the lists; only a
        // request that got no answer at all needs saying.
        outcome.Message = LastAnswer;
        if (Refused) {
            outcome.Ok = false;
            const QString line = Host.LastRequestLine();
            outcome.Message = line.isEmpty() ? Str(TStr::BadCommand) : line;
        } else if (!AnswerSeen) {
            Fail(outcome, Str(TStr::NoAnswer));
        }
    }
};

// Closing the memory areas a failed write left open: its outcome is the failed
// write's, already shown.
class TCleanupJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(outcome);
        Q_UNUSED(failed);
    }
};

// A block write past the request queue: the link reports its end. The caller shows the
// outcome (the sound page its bar, tlctl its line).
class TUploadJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        if (!Refused)
            outcome.Message = Str(failed ? TStr::UploadFailed : TStr::UploadDone);
    }
};

} // namespace

std::shared_ptr<TReaderJob> TReaderJob::Make(quint32 id, int action, TJobHost &host)
{
    switch (action) {
    case ActConnect:
        return std::make_shared<TConnectJob>(id, action, host);
    case ActRead:
        return std::make_shared<TReadJob>(id, action, host);
    case ActSettingsWrite:
    case ActScenWrite:
    case ActWriteAll:
        return std::make_shared<TWriteJob>(id, action, host);
    case ActFirmware:
        return std::make_shared<TFirmwareJob>(id, action, host);
    case ActCleanup:
        return std::make_shared<TCleanupJob>(id, action, host);
    case ActUpload:
        return std::make_shared<TUploadJob>(id, action, host);
    default:
        return std::make_shared<TRawJob>(id, action, host);
    }
}

} // namespace tl
