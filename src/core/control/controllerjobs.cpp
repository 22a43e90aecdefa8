#include "control/readercontroller.h"

#include "lang/strings.h"
#include "log/logging.h"
#include "protocol/answerdecoder.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

// The controller's side of its jobs: what each answer means for the connection, the
// model and the window (the rest is its job's), what the jobs ask of it while they run,
// the block write as a job, and the write journal.
namespace tl {

// ---------------------------------------------------------------- what jobs ask

void TReaderController::FollowRestart(bool firmware)
{
    Conn->StartReconnect(firmware);
}

void TReaderController::CloseAreas(const QList<quint8> &areas)
{
    TJobOrder order;
    order.Areas = areas;
    JobList->Start(TAction::Cleanup, order);
}

void TReaderController::FlowEndShown(int flowEnd, bool ok, const QString &message)
{
    Q_EMIT FlowEnded(flowEnd, ok, message);
}

std::shared_ptr<TReaderJob> TReaderController::StartUpload(quint32 address, const QByteArray &bytes)
{
    const std::shared_ptr<TReaderJob> job = TReaderJob::Make(JobList->TakeId(), TAction::Upload, *this);
    // The caller holds the job; the connections below go with it. It starts and ends for
    // the window like every other flow.
    WatchJob(job);
    TReaderJob *j = job.get();
    auto start = [this, j, address, bytes] {
        LastTaken.clear();
        LastJournalError.clear();
        // The link takes the block only while connected and idle; a write it would refuse
        // is not journalled either.
        TReadPortThread &worker = Conn->Worker();
        if (!worker.PortOpen.load() || !Identified)
            j->Refuse(TOutcomeCode::NotConnected, Str(TStr::SoundUploadNotConnected), false);
        else if (worker.BlockPending.load())
            j->Refuse(TOutcomeCode::LinkBusy, Str(TStr::SoundUploadRunning), false);
        else if (worker.QueueBusy.load())
            j->Refuse(TOutcomeCode::LinkBusy, Str(TStr::SoundUploadExchanging), false);
        // Journalled like every other write, before its first piece goes out.
        else if (!bytes.isEmpty() && !BeginJournal(*j, {UploadBlockName(address, bytes.size())}))
            j->Refused = true;
        else if (!DirectWriteBuf(address, bytes))
            j->Refuse(TOutcomeCode::LinkBusy, Str(TStr::SoundUploadExchanging), false);
        if (j->Refused) {
            j->Finish();
            return;
        }
        // Each progress report comes before a piece goes out: what was reported is what the
        // reader took, the pieces before it.
        const QMetaObject::Connection progress =
            connect(Conn.get(), &TConnection::BlockProgressed, j, [this, j, address](quint32, quint32 count) {
                if (count == 0)
                    return;
                LastTaken = {UploadBlockName(address, count)};
                j->SetTaken(LastTaken);
            });
        connect(
            Conn.get(), &TConnection::BlockFinished, j,
            [this, j, progress, address, size = bytes.size()](bool ok) {
                disconnect(progress);
                if (ok && size > 0) {
                    LastTaken = {UploadBlockName(address, size)};
                    j->SetTaken(LastTaken);
                }
                // A piece the reader refused fails the upload with the reader's code;
                // one it never answered, as unanswered.
                if (!ok) {
                    j->Dropped = true;
                    j->PortLost = Conn->Worker().DeviceLost.load();
                    if (const quint8 code = Conn->Worker().BlockRefusal.load(); code != 0) {
                        TAnswer refusal;
                        refusal.Kind = TAnswerKind::Error;
                        refusal.Code = code;
                        j->NoteError(refusal);
                    }
                }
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

void TReaderController::OnIdentity()
{
    Identified = true;
    Conn->IdentityAnswered();
    ModelPart.ShowDeviceInfo();
    // A reader coming back from our own write's restart is not a new connection.
    if (!Conn->Reconnecting()) {
        Image.Clear();
        FoundUnfinished = WriteJournal.Unfinished(JournalKey());
        if (FoundUnfinished) {
            Prompter.Information(UnfinishedWriteText(*FoundUnfinished));
            Q_EMIT UnfinishedWriteFound(*FoundUnfinished);
        }
    }
    if (!DebugMode)
        ApplyModelSetup(ModelPart.Name);
    if (Conn->LoadEnabled() && AutoRead)
        ReadSettings();
}

void TReaderController::OnAnswer(const TAnswerEvent &event)
{
    // A frame queued outside any job (tests queue some by hand) still gets the answer's
    // reactions; its errors just have no job to spoil.
    std::shared_ptr<TReaderJob> job = JobList->Find(event.JobId);
    if (!job)
        job = TReaderJob::Make(0, TAction::Raw, *this);
    try {
        // What the answer carries goes into the model here, on the model's own thread.
        StoreAnswer(event.Answer, ModelPart.Options, ModelPart.Scens, ModelPart.DevInfo);
        Image.Take(event.Answer);
        // The identity concerns the connection; what any other answer means is its job's.
        if (event.Answer.Kind == TAnswerKind::Identity)
            OnIdentity();
        // Read data (a refused read may carry some too) are shown by the page.
        if (event.Answer.Read == TReadResult::Taken)
            UpdateOptionsToForm();
        job->Answered(event.Answer, event.Seq, event.Text, event.Notice);
    } catch (const std::exception &e) {
        LogError(u"answer handler: "_s, e);
    }
    AddLogMemo(event.Text);
    Log(5, event.Text);
    Q_EMIT AnswerProcessed(event.Text);
    Q_EMIT AnswerReceived(event.JobId, event.Answer);
    // The worker removes an accepted frame right after this returns; one that was not
    // accepted is reported as dropped with the rest of the queue.
    if (event.Answer.Accepted)
        JobList->FrameAnswered(event.JobId);
}

QList<TCmdBuffer> TReaderController::WithdrawFrames(quint32 id, quint64 answeredSeq)
{
    // The worker waits for the answer's handler with the answered frame at the head of its
    // queue; it takes that one off itself.
    return Conn->Queue().Locked([&](QList<TCmdBuffer> &frames) { return TakeJobFrames(frames, id, answeredSeq); });
}

// ---------------------------------------------------------------- write journal

QStringList TReaderController::LastWriteTaken() const
{
    return LastTaken;
}

QString TReaderController::JournalKey() const
{
    if (const QString id = ModelPart.Uid.trimmed(); !id.isEmpty())
        return id;
    // A reader that tells no device identifier cannot be told from another: its writes
    // are remembered by the port, which the next connection there finds (a by-id name
    // stays with its adapter). The key is longer than any identifier, so never one.
    QString port = PortNameOf(Chooser.Selected());
    if (port.isEmpty())
        return QString();
    if (port.contains(u'/'))
        port = QFileInfo(port).absoluteFilePath();
    return u"no device id, port "_s + port;
}

bool TReaderController::JournalWrite(TReaderJob &job)
{
    const QStringList planned = job.PlannedBlocks();
    if (!IsWriteAction(job.Action()) || planned.isEmpty())
        return true;
    LastTaken.clear();
    return SnapshotBeforeWrite(job, planned) && BeginJournal(job, planned);
}

bool TReaderController::BeginJournal(TReaderJob &job, const QStringList &planned)
{
    LastJournalError.clear();
    const QString key = JournalKey();
    if (key.isEmpty())
        return true; // no reader to remember it by: nothing can go out either
    const QString source = WriteSource.isEmpty() ? Str(TStr::WriteSourceWindow) : WriteSource;
    QString error;
    if (WriteJournal.Begin(key, source, planned, &error)) {
        job.JournalId = key;
        return true;
    }
    // Unjournalled, a write cut off half way would go untold: it starts only when the
    // user says to go on without the record.
    LastJournalError = error;
    switch (JournalPolicy) {
    case JournalOptional:
        Prompter.Information(Str(TStr::WritingWithoutJournal).arg(error));
        return true;
    case JournalAsk:
        if (Prompter.Confirm(Str(TStr::JournalQuestion).arg(error)))
            return true;
        job.BoxShown = true; // the answer No was the user's own word on it
        job.Refuse(TOutcomeCode::Cancelled, Str(TStr::JournalNotSaved).arg(error), true);
        return false;
    case JournalRequired:
        break;
    }
    job.Refuse(TOutcomeCode::JournalUnavailable, Str(TStr::JournalNotSaved).arg(error), true);
    return false;
}

QString TReaderController::UnfinishedWriteText(const TWriteRecord &record)
{
    const QString taken = record.Taken.isEmpty() ? Str(TStr::WriteTookNothing) : BlockListText(record.Taken, true);
    return Str(TStr::UnfinishedWrite)
        .arg(record.Started.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), record.Source, taken,
             BlockListText(record.Planned, true));
}

} // namespace tl
