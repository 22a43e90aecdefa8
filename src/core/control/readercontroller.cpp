#include "control/readercontroller.h"

#include "lang/strings.h"
#include "log/logging.h"
#include "protocol/answerdecoder.h"
#include "protocol/readermap.h"
#include "protocol/requestframe.h"
#include "settings/settingsdefaults.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr int MaxLogLines = 3000;

void AppendCapped(QStringList &lines, const QString &line)
{
    lines.append(line);
    while (lines.size() > MaxLogLines)
        lines.removeFirst();
}

} // namespace

TReaderController::TReaderController(TPrompter &prompter, TReadPortThread::TPortMaker portMaker, QObject *parent,
                                     TLinkTimings timings)
    : QObject(parent), ShowAllPorts(Chooser.ShowAllPorts), DemoMode(Chooser.DemoMode),
      PortInfoSource(Chooser.PortInfoSource), LightScensChanged(ModelPart.LightScensChanged),
      SoundScenChanged(ModelPart.SoundScenChanged), Prompter(prompter)
{
    Conn = std::make_unique<TConnection>(prompter, Chooser, ModelPart.Options.OptionBlockSize(), std::move(portMaker),
                                         timings);
    JobList = std::make_unique<TJobQueue>(static_cast<TJobHost &>(*this));
    Wire();
    ModelPart.Scens.Clear();
    ResetToDefaults();
    SetMode(ModeDisconnected);
}

TReaderController::~TReaderController()
{
    // The worker's last calls (closing the port, frames dropped) come into this thread
    // while it stops, and reach the jobs: they go after it.
    Conn->Shutdown();
}

void TReaderController::Wire()
{
    TConnection *c = Conn.get();
    TJobQueue *jobs = JobList.get();
    c->IdentityPending = [jobs] { return jobs->IdentityPending(); };
    c->Outstanding = [jobs] { return jobs->Outstanding(); };
    jobs->Send = [c](const QList<TCmdBuffer> &frames) { c->Send(frames); };
    jobs->BeforeSend = [this](TReaderJob &job) { return JournalWrite(job); };

    connect(c, &TConnection::ModeChanged, this, &TReaderController::ModeChanged);
    connect(c, &TConnection::ConnectedChanged, this, &TReaderController::ConnectedChanged);
    connect(c, &TConnection::ErrorDotChanged, this, &TReaderController::ErrorDotChanged);
    connect(c, &TConnection::ReconnectStarted, this, &TReaderController::ReconnectStarted);
    connect(c, &TConnection::ReconnectEnded, this, &TReaderController::ReconnectEnded);
    connect(c, &TConnection::PortOpenFailed, this, &TReaderController::PortOpenFailed);
    connect(c, &TConnection::ReaderLost, this, [this](const QString &port) {
        AddLogInfo(Str(TStr::ReaderUnplugged).arg(port));
        Q_EMIT ReaderLost(port);
    });
    connect(c, &TConnection::BlockProgressed, this, &TReaderController::BlockProgressed);
    connect(c, &TConnection::BlockFinished, this, &TReaderController::BlockFinished);
    connect(c, &TConnection::QueueDrained, this, &TReaderController::QueueDrained);
    connect(c, &TConnection::IdentityWanted, this, &TReaderController::StartIdentity);
    connect(c, &TConnection::AnswerArrived, this, &TReaderController::OnAnswer);
    connect(c, &TConnection::FramesLost, jobs, &TJobQueue::FramesDropped);
    connect(c, &TConnection::Ended, this, &TReaderController::OnConnectionEnded);
    connect(c, &TConnection::DescriptionLost, &ModelPart, &TReaderModel::ClearDescription);

    connect(&ModelPart, &TReaderModel::DescriptionChanged, this, &TReaderController::DescriptionChanged);
    connect(&ModelPart, &TReaderModel::ScenMarksChanged, this, &TReaderController::ScenMarksChanged);
    connect(&Chooser, &TPortChooser::PortListChanged, this, &TReaderController::PortListChanged);
    connect(&Chooser, &TPortChooser::PortSelected, this, &TReaderController::PortSelected);

    connect(jobs, &TJobQueue::JobStarted, this, [this](quint32 id, int action) {
        const std::shared_ptr<TReaderJob> job = JobList->Find(id);
        connect(job.get(), &TReaderJob::blockTaken, this, [this, id](const QString &block) {
            LastTaken << block;
            Q_EMIT BlockTaken(id, block);
        });
        connect(job.get(), &TReaderJob::finished, this, [this, id, action](const TJobOutcome &outcome) {
            Q_EMIT ActionEnded(id, action, outcome.Ok, outcome.Message);
        });
        Q_EMIT FlowStarted(id, action);
    });
    connect(jobs, &TJobQueue::Idled, this, [this](bool gaveUp) {
        Q_EMIT LinkIdled(gaveUp);
        Conn->ExchangeEnded();
    });
}

// ---------------------------------------------------------------- connection

void TReaderController::SelectPort(const QString &entry)
{
    if (Chooser.Select(entry) && Conn->Connected())
        TurnCOM();
}

void TReaderController::PortsChanged()
{
    // Readers plugged in or out while one is connected show at once; a port opening, a
    // block going out or the reader restarting holds the list until that ends.
    const bool holding = Conn->Connected() ? Conn->Reconnecting() || Conn->OpenOrBlockPending() : Conn->Busy();
    if (holding) {
        Chooser.Stale = true;
        return;
    }
    Chooser.Stale = false;
    const QString connected = Conn->Connected() ? Chooser.Selected() : QString();
    Chooser.Refresh();
    // The port in use stays the one shown, listed or not (it may be the one unplugged:
    // the link tells that when it notices).
    if (!connected.isEmpty() && Chooser.Selected() != connected) {
        Chooser.Select(connected);
        Q_EMIT Chooser.PortSelected(connected);
    }
}

bool TReaderController::FlowOutstanding() const
{
    return Outstanding() > 0 || Conn->Reconnecting() || Conn->OpenOrBlockPending();
}

void TReaderController::OnConnectionEnded()
{
    ModelPart.WrittenOptions.clear();
    if (Chooser.Stale)
        QTimer::singleShot(0, this, &TReaderController::PortsChanged);
    // No reader, no description (a reconnect that failed at last ends here too).
    if (ModelPart.HasDescription())
        ModelPart.ClearDescription();
}

void TReaderController::FramesDropped(const QList<TCmdBuffer> &frames)
{
    Conn->FramesDropped(frames);
}

// ---------------------------------------------------------------- requests

void TReaderController::AddLogInfo(const QString &line)
{
    AppendCapped(LogInfoLines, line);
    Q_EMIT LogInfoAdded(line);
}

void TReaderController::AddLogMemo(const QString &line)
{
    AppendCapped(LogMemoLines, line);
    Q_EMIT LogMemoAdded(line);
}

bool TReaderController::SendCommand(quint8 kind, int index, quint8 flow)
{
    return QueueComposed(kind, index, flow, std::nullopt);
}

bool TReaderController::SendRequest(const TRequest &request, quint8 kind, int index, quint8 flow)
{
    // The panel shows the last request, as typed or as a procedure built it.
    Cmd = request.CmdText();
    DataVal = request.DataText();
    return QueueComposed(kind, index, flow, request);
}

bool TReaderController::QueueComposed(quint8 kind, int index, quint8 flow, const std::optional<TRequest> &request)
{
    SetMode(ModeExchange);
    // A lone request is a job of its own; inside a flow procedure it joins that job.
    JobList->Begin(ActRaw);
    const bool ok = ComposeIntoJob(kind, index, flow, request);
    JobList->Commit();
    return ok;
}

bool TReaderController::ComposeIntoJob(quint8 kind, int index, quint8 flow, const std::optional<TRequest> &request)
{
    TReaderJob &job = *JobList->Composing();
    const TRequestFrame frame = ComposeRequestFrame(Addr, Cmd, DataVal);
    if (!frame.Valid && !frame.TooLong) {
        AddLogInfo(frame.Error);
        job.Refused = true;
        return false;
    }
    AddLogInfo(Str(TStr::CommandSent) + frame.Stuffed);
    if (frame.TooLong) {
        Log(2, frame.Error);
        job.Refused = true;
        return false;
    }
    TJobFrame item;
    item.Frame.Buf = frame.Bytes;
    item.Frame.Len = int(frame.Bytes.size());
    item.Frame.Kind = kind;
    item.Frame.Index = index;
    item.Frame.Flow = flow;
    item.Request = request;
    item.Block = ComposingBlock;
    JobList->Add(std::move(item));
    return true;
}

bool TReaderController::SendApplyCmd()
{
    return SendRequest(ApplyRequest(), KindNone, -1, FlowPlain);
}

void TReaderController::StartIdentity()
{
    SetMode(ModeExchange);
    JobList->Begin(ActConnect);
    SendRequest(IdentityRequest(), KindNone, -1, FlowPlain);
    JobList->Commit();
}

bool TReaderController::SendFileCmd(quint8 area, quint8 operation, quint8 flow)
{
    return SendRequest(AreaRequest(TReaderSub(operation), area), KindNone, -1, flow);
}

bool TReaderController::SendReadCmd(int address, int length, quint8 kind, int index, quint8 flow)
{
    return SendRequest(ReadRequest(address, length), kind, index, flow);
}

bool TReaderController::SendWriteCmd(int address, const QByteArray &bytes)
{
    // A refused piece does not stop the later ones; the result says whether all went.
    // Every piece belongs to the block that starts at `address`.
    ComposingBlock = WriteBlockName(address);
    bool all = true;
    for (const TRequest &piece : WriteRequests(address, bytes, DataLen))
        all = SendRequest(piece, KindNone, -1, FlowPlain) && all;
    ComposingBlock.clear();
    return all;
}

bool TReaderController::SendModelWrite(int address, int length, const QString &hex)
{
    // The model's hex text becomes bytes here, once. A text that does not hold exactly
    // the block (which the model should never give) is refused rather than written short.
    if (hex.size() == 2 * length && IsHexText(hex))
        return SendWriteCmd(address, HexToBytes(hex));
    SetMode(ModeExchange);
    JobList->Begin(ActRaw);
    AddLogInfo(Str(TStr::BadCommand) + hex);
    JobList->Composing()->Refused = true;
    JobList->Commit();
    return false;
}

void TReaderController::SendCMD1Click()
{
    SendCommand(KindNone, -1, FlowPlain);
}

// ---------------------------------------------------------------- flows

void TReaderController::btnLoadClick()
{
    SetMode(ModeExchange);
    ReadSettings();
}

void TReaderController::ReadSettings()
{
    Conn->SetLoadEnabled(false);
    JobList->Begin(ActRead);
    SendReadCmd(OptionBlockAddress, ModelPart.Options.OptionBlockSize(), KindOptions, -1, FlowNone);
    LoadScens();
    JobList->Commit();
    Conn->SetLoadEnabled(true);
}

void TReaderController::ComposeOptionsWrite()
{
    UpdateFormToOptions();
    ModelPart.NoteWrittenOptions();
    SendFileCmd(AreaOptions, SubOpen, FlowNone);
    SendModelWrite(OptionBlockAddress, ModelPart.Options.OptionBlockSize(), ModelPart.WrittenOptions);
    SendFileCmd(AreaOptions, SubClose, FlowPlain);
}

void TReaderController::btnSaveClick()
{
    SetMode(ModeExchange);
    JobList->Begin(ActSettingsWrite);
    ComposeOptionsWrite();
    SendApplyCmd();
    JobList->Commit();
}

bool TReaderController::LoadScens()
{
    JobList->Begin(ActRead);
    bool ok = true;
    for (int n = 1; n <= ScenCount && ok; ++n)
        ok = SendReadCmd(SoundScenAddress(n), SoundScenBytes, KindSound, n, n == 1 ? FlowNone : FlowPlain);
    for (int n = 1; n <= ScenCount && ok; ++n)
        ok = SendReadCmd(LightScenAddress(n), LightScenBytes, KindLight, n, n == ScenCount ? FlowReadEnd : FlowPlain);
    ModelPart.ClearAllMarks();
    JobList->Commit();
    return ok;
}

bool TReaderController::RefuseUnfitScens()
{
    // A scenario the reader would show wrong is refused before a frame of the write is
    // composed: the options of a write of both go with it or not at all.
    const TWritePlan plan = TWritePlan::FromModel(ModelPart, false);
    for (const int n : plan.Light) {
        if (QString why = LightScenRangeError(n, ModelPart.Scens.Light(n)); !why.isEmpty()) {
            JobList->Composing()->Refused = true;
            JobList->Composing()->RefusedWhy = why;
            return true;
        }
    }
    return false;
}

bool TReaderController::SaveScens()
{
    JobList->Begin(ActScenWrite);
    if (RefuseUnfitScens()) {
        JobList->Commit();
        return false;
    }
    // Queueing stops at the first request that cannot be queued.
    const TWritePlan plan = TWritePlan::FromModel(ModelPart, false);
    TScenStore &store = ModelPart.Scens;
    bool ok = SendFileCmd(AreaSound, SubOpen, FlowNone);
    for (const int n : plan.Sound)
        ok = ok && SendModelWrite(SoundScenAddress(n), SoundScenBytes, store.GetSoundStr(n, true));
    ok = ok && SendFileCmd(AreaSound, SubClose, FlowPlain);
    ok = ok && SendFileCmd(AreaLight, SubOpen, FlowPlain);
    for (const int n : plan.Light)
        ok = ok && SendModelWrite(LightScenAddress(n), LightScenBytes, store.GetLightStr(n));
    ok = ok && SendFileCmd(AreaLight, SubClose, FlowWriteEnd);
    ok = ok && SendApplyCmd();
    ModelPart.ClearAllMarks();
    JobList->Commit();
    return ok;
}

void TReaderController::WriteSettingsAndScens()
{
    SetMode(ModeExchange);
    JobList->Begin(ActWriteAll);
    if (!RefuseUnfitScens()) {
        ComposeOptionsWrite();
        SaveScens();
    }
    JobList->Commit();
}

void TReaderController::StartFirmwareUpdate()
{
    JobList->Begin(ActFirmware);
    if (!SnapshotBeforeWrite(*JobList->Composing(), QStringList{QString(FirmwareResetBlockName)})) {
        JobList->Composing()->Refused = true;
        JobList->Commit();
        return;
    }
    // The reset goes to the configurator's own address whatever the panel holds.
    Addr = IntToHex(ReaderAddress, 2);
    SendRequest(FirmwareResetRequest(), KindNone, -1, FlowPlain);
    AddLogInfo(Str(TStr::FirmwareUpdateStart));
    SendRequest(FirmwareResetRequest(), KindNone, -1, FlowPlain);
    AddLogInfo(Str(TStr::FirmwareUpdateEnd));
    JobList->Commit();
}

void TReaderController::ResetClick()
{
    // Without a reader there is nothing to ask about: the page says one is needed.
    if (Conn->Connected() && Prompter.Confirm(Str(TStr::FirmwareConfirm)))
        StartFirmwareUpdate();
}

bool TReaderController::DirectWriteBuf(quint32 address, const QByteArray &bytes)
{
    return Conn->Worker().DirectWriteBuf(address, reinterpret_cast<const quint8 *>(bytes.constData()),
                                         int(bytes.size()), 2000);
}

// ---------------------------------------------------------------- settings page, model side

void TReaderController::UpdateOptionsToForm()
{
    Q_EMIT OptionsToForm();
    ModelPart.LightScensChanged = false;
    ModelPart.SoundScenChanged = false;
}

void TReaderController::UpdateFormToOptions()
{
    Q_EMIT FormToOptions();
}

void TReaderController::ResetToDefaults()
{
    ApplySettingsDefaults(ModelPart.Options, ModelPart.Scens);
    ModelPart.ClearScenMarks();
    UpdateOptionsToForm();
}

void TReaderController::ApplyModelSetup(const QString &deviceType)
{
    QString error;
    const TModelSetup *setup = FindModelSetup(deviceType, &error);
    if (!setup) {
        Prompter.Error(error);
        // The page and the defaults another reader set up do not belong to this one: it
        // gets them as on a fresh start.
        Q_EMIT ModelSetupApplied(TModelSetup{});
        ModelPart.Options.SetDefaultOptions(TOptionTable().GetDefaultsStr());
        return;
    }
    Q_EMIT ModelSetupApplied(*setup);
    ModelPart.Options.SetDefaultOptions(setup->DefaultOptions);
}

} // namespace tl
