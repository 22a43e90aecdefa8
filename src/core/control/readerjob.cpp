#include "control/readerjob.h"

#include "control/prompter.h"
#include "control/readermodel.h"
#include "control/writejournal.h"
#include "control/writeplan.h"
#include "lang/strings.h"
#include "protocol/readermap.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

QList<TCmdBuffer> TakeJobFrames(QList<TCmdBuffer> &frames, quint32 id, quint64 keepSeq)
{
    QList<TCmdBuffer> taken;
    for (auto it = frames.begin(); it != frames.end();) {
        if (it->Tag == id && it->Seq != keepSeq) {
            taken << *it;
            it = frames.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// ---------------------------------------------------------------- composing

bool TJobComposer::Add(const TRequest &request, quint8 notice, quint8 kind, int index, const QString &block)
{
    return Put(request, kind, index, notice, block);
}

bool TJobComposer::AddOrder(const TJobOrder &order)
{
    return Put(order.Request, order.Kind, order.Index, order.Notice, order.Block);
}

bool TJobComposer::Put(const std::optional<TRequest> &request, quint8 kind, int index, quint8 notice,
                       const QString &block)
{
    const TRequestFrame frame = Host.ComposeFrame(request);
    if (!frame.Valid || frame.TooLong) {
        Job.Refuse(TOutcomeCode::BadInput, frame.Error, false);
        return false;
    }
    TJobFrame item;
    item.Frame.Buf = frame.Bytes;
    item.Frame.Len = int(frame.Bytes.size());
    SetFrameContext(item.Frame, kind, index, notice);
    item.Request = request;
    item.Block = block;
    Items.append(std::move(item));
    return true;
}

bool TJobComposer::AddWrite(int address, const QByteArray &bytes)
{
    // A refused piece does not stop the later ones; the result says whether all went.
    // Every piece belongs to the block that starts at `address`.
    const QString block = WriteBlockName(address);
    bool all = true;
    for (const TRequest &piece : WriteRequests(address, bytes, Host.PieceBytes()))
        all = Add(piece, FlowPlain, KindNone, -1, block) && all;
    return all;
}

bool TJobComposer::AddModelWrite(int address, int length, const QString &hex)
{
    // The model's hex text becomes bytes here, once.
    if (hex.size() == 2 * length && IsHexText(hex))
        return AddWrite(address, HexToBytes(hex));
    const QString why = Str(TStr::BadCommand) + hex;
    Host.LogLine(why);
    Job.Refuse(TOutcomeCode::BadInput, why, false);
    return false;
}

// ---------------------------------------------------------------- the job

TReaderJob::TReaderJob(quint32 id, TAction action, TJobHost &host) : Host(host), JobId(id), Kind(action)
{
}

void TReaderJob::Compose(TJobComposer &composer)
{
    Q_UNUSED(composer);
}

void TReaderJob::React(const TAnswer &answer, quint64 seq)
{
    Q_UNUSED(seq);
    switch (answer.Kind) {
    case TAnswerKind::Applied:
    case TAnswerKind::FirmwareReset:
        RestartSeen = true;
        Host.FollowRestart(Kind == TAction::Firmware);
        break;
    case TAnswerKind::Error:
        NoteError(answer);
        if (answer.ErrorOf == SubIdentity) {
            Host.JobPrompter().Error(Str(TStr::DevInfoReadFailed));
            BoxShown = true;
        } else if (answer.ErrorOf == SubReset) {
            Host.JobPrompter().Error(Str(TStr::AnsFirmwareResetError));
            BoxShown = true;
        } else if (answer.ErrorOf == SubApply) {
            Host.JobPrompter().Error(Str(TStr::AnsRestartError));
            BoxShown = true;
            RestartRefused = true;
        }
        break;
    case TAnswerKind::BadFrame:
    case TAnswerKind::Unknown:
    case TAnswerKind::Fault:
        // Such an answer reaches the job only when the link has given up on the frame:
        // a job ending with it has failed, not succeeded.
        NoteError(answer);
        break;
    case TAnswerKind::Identity:
    case TAnswerKind::DataRead:
    case TAnswerKind::WriteTaken:
    case TAnswerKind::AreaOpened:
    case TAnswerKind::AreaClosed:
        break;
    }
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
    React(answer, seq);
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
    TOutcomeCode code = ErrorSeen ? FailureCode() : TOutcomeCode::Ok;
    QString message;
    if (notice == FlowReadEnd) {
        model.Mismatches.clear();
        if (code == TOutcomeCode::Ok && !model.WrittenOptions.isEmpty() && Host.VerifyReadBack())
            model.CheckReadBack();
        model.WrittenOptions.clear();
        if (code != TOutcomeCode::Ok) {
            message = Str(TStr::AnsReadError);
        } else if (!model.Mismatches.isEmpty()) {
            code = TOutcomeCode::ReadBackMismatch;
            message = OutcomeText(code, model.Mismatches.join(u"\r\n"_s));
        } else {
            message = Str(TStr::DataReadDone);
        }
    } else {
        message = code != TOutcomeCode::Ok ? Str(TStr::AnsWriteError) : Str(TStr::DataWrittenDone);
    }
    const bool ok = code == TOutcomeCode::Ok;
    if (ok)
        prompter.Information(message);
    else
        prompter.Error(message);
    EndShown = true;
    EndCode = code;
    EndText = message;
    BoxShown = BoxShown || !ok;
    Host.FlowEndShown(notice, ok, message);
}

void TReaderJob::FrameDropped(const TCmdBuffer &frame, quint64 exchangedSeq, bool portGone)
{
    Outstanding = qMax(0, Outstanding - 1);
    Dropped = true;
    PortLost = PortLost || portGone;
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

void TReaderJob::Refuse(TOutcomeCode code, const QString &why, bool box)
{
    Refused = true;
    RefusedCode = code;
    RefusedWhy = why;
    RefusedBox = box;
}

void TReaderJob::NoteError(const TAnswer &answer)
{
    ErrorSeen = true;
    if (answer.Kind != TAnswerKind::Error)
        BadAnswerSeen = true;
    else if (ErrorAnswerCode == 0)
        ErrorAnswerCode = answer.Code;
}

TOutcomeCode TReaderJob::FailureCode() const
{
    if (Refused)
        return RefusedCode;
    if (ErrorAnswerCode != 0)
        return TOutcomeCode::Refused;
    if (BadAnswerSeen)
        return TOutcomeCode::BadAnswer;
    return PortLost ? TOutcomeCode::PortGone : TOutcomeCode::NoAnswer;
}

void TReaderJob::Fail(TJobOutcome &outcome, TOutcomeCode code, const QString &text, bool box)
{
    outcome.Code = code;
    outcome.Message = text;
    if (box && !BoxShown) {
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
    Result.Code = failed ? FailureCode() : TOutcomeCode::Ok;
    Result.AnswerCode = ErrorAnswerCode;
    // Refused with a reason to show: its box says why; the job's own end (a write's flow
    // end for the window) follows without a second box.
    if (Refused && RefusedBox)
        Fail(Result, RefusedCode, RefusedWhy);
    Conclude(Result, failed);
    // Refused: its reason is the outcome, unless the job's end worded it already (a write's
    // generic error after a request that could not be composed).
    if (Refused && (RefusedBox || Result.Message.isEmpty())) {
        Result.Code = RefusedCode;
        if (!RefusedWhy.isEmpty())
            Result.Message = RefusedWhy;
    }
    if (Result.Ok() && Result.Message.isEmpty())
        Result.Message = EndText;
    if (!Result.Ok() && Result.Message.isEmpty())
        Result.Message = OutcomeText(Result.Code, QString::number(Result.AnswerCode, 16).toUpper());
    if ((IsWriteAction(Kind) || Kind == TAction::Upload) && Result.Ok() && !JournalId.isEmpty())
        Host.JobJournal().Finish(JournalId);
    Q_EMIT finished(Result);
}

namespace {

// The identity request after the port opened.
class TConnectJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;
    void Compose(TJobComposer &composer) override { composer.Add(IdentityRequest()); }

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        if (!failed)
            return;
        // The port opened but no reader told its identity: the connection is of no use.
        // After a confirmed firmware reset that is the reader in its disk, told as the
        // port closes. During a reconnect the next attempt tries again, silently.
        if (Host.FirmwareSilence()) {
            outcome.Code = TOutcomeCode::Ok;
            outcome.Message = Str(TStr::FirmwareDiskMode);
        } else {
            Fail(outcome, FailureCode(), Str(TStr::DevInfoReadFailed), !Host.LinkReconnecting());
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

    void Compose(TJobComposer &composer) override
    {
        TReaderModel &model = Host.JobModel();
        if (!Order.ScensOnly)
            composer.Add(ReadRequest(OptionBlockAddress, model.Options.OptionBlockSize()), FlowNone, KindOptions);
        // Composing stops at the first request that cannot be composed.
        bool ok = true;
        for (int n = 1; n <= ScenCount && ok; ++n)
            ok = composer.Add(ReadRequest(SoundScenAddress(n), SoundScenBytes), n == 1 ? FlowNone : FlowPlain,
                              KindSound, n);
        for (int n = 1; n <= ScenCount && ok; ++n)
            ok = composer.Add(ReadRequest(LightScenAddress(n), LightScenBytes),
                              n == ScenCount ? FlowReadEnd : FlowPlain, KindLight, n);
        model.ClearAllMarks();
    }

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(failed);
        if (EndShown) {
            outcome.Code = EndCode;
            outcome.Message = EndText;
            return;
        }
        Fail(outcome, FailureCode(), Str(TStr::AnsReadError));
        Host.JobModel().WrittenOptions.clear();
        Host.FlowEndShown(FlowReadEnd, false, outcome.Message);
    }
};

// The option block, the marked scenarios or both, then the apply and its restart.
class TWriteJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

    void Compose(TJobComposer &composer) override
    {
        const bool options = Action() != TAction::ScenWrite;
        const bool scens = Action() != TAction::SettingsWrite;
        // A scenario the reader would show wrong is refused before a frame of the write
        // is composed: the options of a write of both go with it or not at all.
        if (scens && RefuseUnfitScens())
            return;
        TReaderModel &model = Host.JobModel();
        if (options) {
            Host.FormToModel();
            model.NoteWrittenOptions();
            composer.Add(AreaRequest(SubOpen, AreaOptions), FlowNone);
            composer.AddModelWrite(OptionBlockAddress, model.Options.OptionBlockSize(), model.WrittenOptions);
            composer.Add(AreaRequest(SubClose, AreaOptions), FlowPlain);
            if (!scens) {
                composer.Add(ApplyRequest());
                return;
            }
            // The window's colours have just gone into the scenarios: they are checked too.
            if (RefuseUnfitScens())
                return;
        }
        // Composing stops at the first request that cannot be composed.
        const TWritePlan plan = TWritePlan::FromModel(model, false);
        TScenStore &store = model.Scens;
        bool ok = composer.Add(AreaRequest(SubOpen, AreaSound), FlowNone);
        for (const int n : plan.Sound)
            ok = ok && composer.AddModelWrite(SoundScenAddress(n), SoundScenBytes, store.GetSoundStr(n, true));
        ok = ok && composer.Add(AreaRequest(SubClose, AreaSound), FlowPlain);
        ok = ok && composer.Add(AreaRequest(SubOpen, AreaLight), FlowPlain);
        for (const int n : plan.Light)
            ok = ok && composer.AddModelWrite(LightScenAddress(n), LightScenBytes, store.GetLightStr(n));
        ok = ok && composer.Add(AreaRequest(SubClose, AreaLight), FlowWriteEnd);
        if (ok)
            composer.Add(ApplyRequest());
        model.ClearAllMarks();
    }

protected:
    void React(const TAnswer &answer, quint64 seq) override
    {
        TReaderJob::React(answer, seq);
        // A memory area the reader would not open or close: what the write has left would
        // go to an area it does not hold open, and its apply would restart the reader with
        // part of the write. The write stops at that step.
        if (answer.Refused(SubOpen) || answer.Refused(SubClose))
            for (const TCmdBuffer &frame : Host.WithdrawFrames(Id(), seq))
                FrameDropped(frame, seq);
    }

    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        if (EndShown) {
            outcome.Code = EndCode;
            outcome.Message = EndText;
        }
        if (ApplyLost) {
            // Whether the reader restarted is decided by the reconnect and the read after
            // it; the lost answer alone does not fail the write.
            outcome.Code = EndShown ? EndCode : (Refused || ErrorSeen) ? FailureCode() : TOutcomeCode::Ok;
            if (!Host.LinkReconnecting())
                Host.FollowRestart(false);
        } else if (failed && !EndShown) {
            Host.JobModel().WrittenOptions.clear();
            Fail(outcome, FailureCode(), Str(TStr::AnsWriteError));
            if (Action() != TAction::SettingsWrite)
                Host.FlowEndShown(FlowWriteEnd, false, outcome.Message);
        } else if (failed && outcome.Ok()) {
            // The data went in, but a later request of the write (its apply) did not: the
            // message says what the code says, not the "written" shown before.
            outcome.Code = FailureCode();
            outcome.Message = OutcomeText(outcome.Code);
        }
        if (RestartRefused) {
            outcome.Code = TOutcomeCode::Refused;
            outcome.Message = Str(TStr::AnsRestartError);
        }
        // A write that failed with a memory area still open closes it again, so the
        // reader is not left half-way through a write.
        if (failed && !OpenAreas.isEmpty() && Host.LinkConnected() && !Host.LinkReconnecting())
            Host.CloseAreas(OpenAreas);
    }

private:
    // Refuses the write, with its box, when a marked scenario cannot go to the reader as it is.
    bool RefuseUnfitScens()
    {
        const TReaderModel &model = Host.JobModel();
        const QString why = TWritePlan::FromModel(model, false).UnfitReason(model.Scens);
        if (!why.isEmpty())
            Refuse(TOutcomeCode::BadInput, why, true);
        return !why.isEmpty();
    }
};

// The firmware reset, sent twice: one confirmation is enough.
class TFirmwareJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

    void Compose(TJobComposer &composer) override
    {
        Host.UseReaderAddress();
        composer.Add(FirmwareResetRequest());
        composer.LogLine(Str(TStr::FirmwareUpdateStart));
        composer.Add(FirmwareResetRequest());
        composer.LogLine(Str(TStr::FirmwareUpdateEnd));
    }

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(failed);
        if (RestartSeen)
            outcome.Code = TOutcomeCode::Ok;
        else
            Fail(outcome, FailureCode(), Str(TStr::AnsFirmwareResetError));
    }
};

// One request from the raw panel, or any lone request.
class TRawJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;
    void Compose(TJobComposer &composer) override { composer.AddOrder(Order); }

protected:
    void Conclude(TJobOutcome &outcome, bool failed) override
    {
        Q_UNUSED(failed);
        // The answer itself (or the refused request) is already in the lists; only a
        // request that got no answer at all needs saying.
        outcome.Message = LastAnswer;
        if (Refused)
            outcome.Message = RefusedWhy.isEmpty() ? Str(TStr::BadCommand) : RefusedWhy;
        else if (!AnswerSeen)
            Fail(outcome, FailureCode(), OutcomeText(FailureCode()));
    }
};

// Closing the memory areas a failed write left open: its outcome is the failed
// write's, already shown.
class TCleanupJob : public TReaderJob
{
public:
    using TReaderJob::TReaderJob;

    void Compose(TJobComposer &composer) override
    {
        for (const quint8 area : std::as_const(Order.Areas))
            composer.Add(AreaRequest(SubClose, area), FlowNone);
    }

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

std::shared_ptr<TReaderJob> TReaderJob::Make(quint32 id, TAction action, TJobHost &host)
{
    switch (action) {
    case TAction::Connect:
        return std::make_shared<TConnectJob>(id, action, host);
    case TAction::Read:
        return std::make_shared<TReadJob>(id, action, host);
    case TAction::SettingsWrite:
    case TAction::ScenWrite:
    case TAction::WriteAll:
        return std::make_shared<TWriteJob>(id, action, host);
    case TAction::Firmware:
        return std::make_shared<TFirmwareJob>(id, action, host);
    case TAction::Cleanup:
        return std::make_shared<TCleanupJob>(id, action, host);
    case TAction::Upload:
        return std::make_shared<TUploadJob>(id, action, host);
    default:
        return std::make_shared<TRawJob>(id, action, host);
    }
}

} // namespace tl
