#include "control/readercontroller.h"

#include "lang/strings.h"
#include "log/logging.h"
#include "protocol/answerdecoder.h"

using namespace Qt::StringLiterals;

// The controller's side of its jobs: what each answer means for the model and the
// window, what the jobs ask of it while they run, the block write as a job, and the
// write journal.
namespace tl {

// ---------------------------------------------------------------- what jobs ask

void TReaderController::FollowRestart()
{
    Conn->StartReconnect(false);
}

void TReaderController::CloseAreas(const QList<quint8> &areas)
{
    JobList->Begin(ActCleanup);
    for (const quint8 area : areas)
        SendFileCmd(area, SubClose, FlowNone);
    JobList->Commit();
}

void TReaderController::FlowEndShown(int flowEnd, bool ok, const QString &message)
{
    Q_EMIT FlowEnded(flowEnd, ok, message);
}

QString TReaderController::LastRequestLine() const
{
    return LogInfoLines.isEmpty() ? QString() : LogInfoLines.last();
}

std::shared_ptr<TReaderJob> TReaderController::StartUpload(quint32 address, const QByteArray &bytes)
{
    const std::shared_ptr<TReaderJob> job = TReaderJob::Make(JobList->TakeId(), ActUpload, *this);
    // The caller holds the job; the connections below go with it.
    TReaderJob *j = job.get();
    auto start = [this, j, address, bytes] {
        if (!DirectWriteBuf(address, bytes)) {
            j->Refused = true;
            j->Finish();
            return;
        }
        connect(
            Conn.get(), &TConnection::BlockFinished, j,
            [j](bool ok) {
                j->Dropped = !ok;
                j->Finish();
            },
            Qt::SingleShotConnection);
    };
    // The frame of the last exchange is taken off the queue just after its answer was
    // handled: the block goes as soon as that happened.
    if (Outstanding() == 0 && Conn->Worker().QueueBusy.load())
        connect(Conn.get(), &TConnection::QueueDrained, j, start, Qt::SingleShotConnection);
    else
        start();
    return job;
}

// ---------------------------------------------------------------- answers

void TReaderController::ReactToAnswer(TReaderJob &job, const TAnswer &answer)
{
    switch (answer.Kind) {
    case TAnswerKind::Identity:
        ModelPart.ShowDeviceInfo();
        // A reader coming back from our own write's restart is not a new connection.
        if (!Conn->Reconnecting()) {
            FoundUnfinished = WriteJournal.Unfinished(ModelPart.Uid);
            if (FoundUnfinished) {
                Prompter.Information(UnfinishedWriteText(*FoundUnfinished));
                Q_EMIT UnfinishedWriteFound(*FoundUnfinished);
            }
        }
        if (!DebugMode)
            ApplyModelSetup(ModelPart.Name);
        if (Conn->LoadEnabled() && AutoRead)
            ReadSettings();
        break;
    case TAnswerKind::Applied:
    case TAnswerKind::FirmwareReset:
        job.RestartSeen = true;
        Conn->StartReconnect(job.Action() == ActFirmware);
        break;
    case TAnswerKind::Error:
        job.ErrorSeen = true;
        if (answer.ErrorOf == SubIdentity) {
            Prompter.Error(Str(TStr::DevInfoReadFailed));
            job.BoxShown = true;
        } else if (answer.ErrorOf == SubReset) {
            Prompter.Error(Str(TStr::AnsFirmwareResetError));
            job.BoxShown = true;
        } else if (answer.ErrorOf == SubApply) {
            Prompter.Error(Str(TStr::AnsRestartError));
            job.BoxShown = true;
            job.RestartRefused = true;
        }
        break;
    case TAnswerKind::BadFrame:
    case TAnswerKind::Unknown:
    case TAnswerKind::Fault:
        // Such an answer reaches this handler only when the link has given up on the
        // frame: a job ending with it has failed, not succeeded.
        job.ErrorSeen = true;
        break;
    case TAnswerKind::DataRead:
    case TAnswerKind::WriteTaken:
    case TAnswerKind::AreaOpened:
    case TAnswerKind::AreaClosed:
        break;
    }
    // Read data (a refused read may carry some too) are shown by the page.
    if (answer.Read == TReadResult::Taken)
        UpdateOptionsToForm();
}

void TReaderController::OnAnswer(const TAnswerEvent &event)
{
    // A frame queued outside any job (tests queue some by hand) still gets the answer's
    // reactions; its errors just have no job to spoil.
    std::shared_ptr<TReaderJob> job = JobList->Find(event.FlowId);
    if (!job)
        job = TReaderJob::Make(0, ActRaw, *this);
    try {
        // What the answer carries goes into the model here, on the model's own thread.
        StoreAnswer(event.Answer, ModelPart.Options, ModelPart.Scens, ModelPart.DevInfo);
        ReactToAnswer(*job, event.Answer);
        job->Answered(event.Answer, event.Seq, event.Text, event.Notice);
    } catch (const std::exception &e) {
        LogError(u"answer handler: "_s, e);
    }
    AddLogMemo(event.Text);
    Log(5, event.Text);
    Q_EMIT AnswerProcessed(event.Text);
    Q_EMIT AnswerReceived(event.FlowId, event.Answer);
    // The worker removes an accepted frame right after this returns; one that was not
    // accepted is reported as dropped with the rest of the queue.
    if (event.Answer.Accepted)
        JobList->FrameAnswered(event.FlowId);
}

// ---------------------------------------------------------------- write journal

QStringList TReaderController::LastWriteTaken() const
{
    return LastTaken;
}

void TReaderController::JournalWrite(TReaderJob &job)
{
    const QStringList planned = job.PlannedBlocks();
    if (!IsWriteAction(job.Action()) || planned.isEmpty())
        return;
    LastTaken.clear();
    // A reader that has not told its identity cannot be told apart from another: its
    // write goes unjournalled rather than into some other reader's record.
    if (ModelPart.Uid.trimmed().isEmpty())
        return;
    job.JournalId = ModelPart.Uid;
    const QString source = WriteSource.isEmpty() ? Str(TStr::WriteSourceWindow) : WriteSource;
    WriteJournal.Begin(job.JournalId, source, planned);
}

QString TReaderController::UnfinishedWriteText(const TWriteRecord &record)
{
    const QString taken = record.Taken.isEmpty() ? Str(TStr::WriteTookNothing) : BlockListText(record.Taken);
    return Str(TStr::UnfinishedWrite)
        .arg(record.Started.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), record.Source, taken,
             BlockListText(record.Planned));
}

} // namespace tl
