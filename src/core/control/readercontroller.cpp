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
    SetMode(TMode::Disconnected);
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
    // Frames of a flow started while no reader is identified would wait in the queue and
    // go to whichever reader opens next, before its identity: such a flow is refused.
    jobs->Admit = [this](TAction action) { return action == TAction::Connect || ReaderIdentified(); };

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

    connect(jobs, &TJobQueue::JobStarted, this, [this](quint32 id) { WatchJob(JobList->Find(id)); });
    connect(c, &TConnection::ConnectedChanged, this, [this](bool connected) {
        if (connected)
            OnPortOpened();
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

void TReaderController::WatchJob(const std::shared_ptr<TReaderJob> &job)
{
    const quint32 id = job->Id();
    const TAction action = job->Action();
    connect(job.get(), &TReaderJob::blockTaken, this, [this, id](const QString &block) {
        LastTaken << block;
        Q_EMIT BlockTaken(id, block);
    });
    connect(job.get(), &TReaderJob::finished, this, [this, id, action](const TJobOutcome &outcome) {
        Q_EMIT ActionEnded(id, action, outcome.Ok(), outcome.Message, outcome.Code);
    });
    Q_EMIT FlowStarted(id, action);
}

void TReaderController::OnPortOpened()
{
    Identified = false;
    // The worker drops the queue when a port closes; anything still there now was queued
    // for no reader at all. It goes nowhere, and its jobs end.
    const QList<TCmdBuffer> stale = Conn->Queue().Locked([](QList<TCmdBuffer> &frames) {
        QList<TCmdBuffer> taken;
        taken.swap(frames);
        return taken;
    });
    if (!stale.isEmpty())
        JobList->FramesDropped(stale, 0);
}

void TReaderController::OnConnectionEnded()
{
    Identified = false;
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
    TJobOrder order;
    order.Kind = kind;
    order.Index = index;
    order.Notice = flow;
    return JobList->Start(TAction::Raw, order);
}

bool TReaderController::SendRequest(const TRequest &request, quint8 kind, int index, quint8 flow, const QString &block)
{
    TJobOrder order;
    order.Request = request;
    order.Kind = kind;
    order.Index = index;
    order.Notice = flow;
    order.Block = block;
    return JobList->Start(TAction::Raw, order);
}

TRequestFrame TReaderController::ComposeFrame(const std::optional<TRequest> &request)
{
    // The panel shows the last request, as typed or as a job built it.
    if (request) {
        Cmd = request->CmdText();
        DataVal = request->DataText();
    }
    SetMode(TMode::Exchange);
    const TRequestFrame frame = ComposeRequestFrame(Addr, Cmd, DataVal);
    if (!frame.Valid && !frame.TooLong) {
        AddLogInfo(frame.Error);
        return frame;
    }
    AddLogInfo(Str(TStr::CommandSent) + frame.Stuffed);
    if (frame.TooLong)
        Log(2, frame.Error);
    return frame;
}

void TReaderController::UseReaderAddress()
{
    Addr = IntToHex(ReaderAddress, 2);
}

void TReaderController::StartIdentity()
{
    SetMode(TMode::Exchange);
    JobList->Start(TAction::Connect);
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
    // Each piece is a request of its own; a refused piece does not stop the later ones,
    // the result says whether all went.
    bool all = true;
    for (const TRequest &piece : WriteRequests(address, bytes, DataLen))
        all = SendRequest(piece, KindNone, -1, FlowPlain, WriteBlockName(address)) && all;
    return all;
}

void TReaderController::SendPanelRequest()
{
    SendCommand(KindNone, -1, FlowPlain);
}

// ---------------------------------------------------------------- flows

void TReaderController::ReadReader()
{
    SetMode(TMode::Exchange);
    ReadSettings();
}

void TReaderController::ReadSettings()
{
    Conn->SetLoadEnabled(false);
    JobList->Start(TAction::Read);
    Conn->SetLoadEnabled(true);
}

bool TReaderController::ReadScens()
{
    TJobOrder order;
    order.ScensOnly = true;
    return JobList->Start(TAction::Read, order);
}

void TReaderController::WriteSettings()
{
    SetMode(TMode::Exchange);
    JobList->Start(TAction::SettingsWrite);
}

bool TReaderController::WriteScens()
{
    return JobList->Start(TAction::ScenWrite);
}

void TReaderController::WriteSettingsAndScens()
{
    SetMode(TMode::Exchange);
    JobList->Start(TAction::WriteAll);
}

void TReaderController::StartFirmwareUpdate()
{
    TJobOrder order;
    order.Before = [this](TReaderJob &job) {
        return SnapshotBeforeWrite(job, QStringList{QString(FirmwareResetBlockName)});
    };
    JobList->Start(TAction::Firmware, order);
}

void TReaderController::ConfirmFirmwareUpdate()
{
    // Without a reader there is nothing to ask about: the page says one is needed.
    if (Conn->Connected() && Prompter.Confirm(Str(TStr::FirmwareConfirm)))
        StartFirmwareUpdate();
}

bool TReaderController::DirectWriteBuf(quint32 address, const QByteArray &bytes)
{
    return Conn->Worker().DirectWriteBuf(address, BlockWritePieces(address, bytes), JudgeBlockAnswer);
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
