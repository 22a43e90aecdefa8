#include "control/readercontroller.h"

#include "devices/devlist.h"
#include "lang/strings.h"
#include "log/logging.h"
#include "protocol/answerdecoder.h"
#include "protocol/readermap.h"
#include "protocol/requestframe.h"
#include "settings/settingsdefaults.h"
#include "util/hexutil.h"

#include <QFileInfo>

#include <span>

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

TReaderController::TReaderController(TPrompter &prompter, TReadPortThread::TPortMaker portMaker, QObject *parent)
    : QObject(parent), Prompter(prompter)
{
    Decoder = std::make_unique<TAnswerDecoder>(RequestContext, OptionTable.OptionBlockSize());
    Thread = std::make_unique<TReadPortThread>(CommandQueue, *this, this, std::move(portMaker));
    ReconnectTimer.setInterval(1000);
    connect(&ReconnectTimer, &QTimer::timeout, this, &TReaderController::ReconnectTimerTimer);
    InfoTimer.setInterval(900);
    InfoTimer.setSingleShot(true);
    connect(&InfoTimer, &QTimer::timeout, this, [this] { Q_EMIT ErrorDotChanged(false); });
    Store.Clear();
    ResetToDefaults();
    SetMode(ModeDisconnected);
}

TReaderController::~TReaderController()
{
    // The worker's last calls (closing the port) come into this thread while it stops.
    Thread->StopWorker(true);
    Thread.reset();
    CommandQueue.Clear();
}

// ---------------------------------------------------------------- connection state

void TReaderController::SetMode(int mode)
{
    Mode = mode;
    switch (mode) {
    case ModeDisconnected:
        BtnLoadEnabled = false;
        IsWindowEnabled = true;
        break;
    case ModeConnected:
        BtnLoadEnabled = true;
        break;
    case ModeExchange:
        IsWindowEnabled = false;
        break;
    case ModeIdle:
        IsWindowEnabled = true;
        break;
    }
    Q_EMIT ModeChanged(mode);
}

void TReaderController::btnUpdateClick()
{
    RefreshPortList(ListComDevices(ShowAllPorts, DemoMode));
}

void TReaderController::RefreshPortList(QStringList entries)
{
    const QString remembered = Selected;
    // The list is shown sorted: "the first entry" is the first one the user sees.
    entries.sort();
    if (entries.isEmpty())
        entries << Str(TStr::PortNotSelected);
    if (entries != Ports) {
        Ports = entries;
        Q_EMIT PortListChanged(Ports);
    }
    // The selection stays on the same port when it is still there (a typed one always),
    // else the first.
    Selected = Ports.first();
    if (remembered != Str(TStr::PortNotSelected) && Ports.contains(remembered))
        Selected = remembered;
    else if (SelectedTyped && !remembered.isEmpty())
        Selected = remembered;
    SelectedTyped = SelectedTyped && Selected == remembered && !Ports.contains(Selected);
    Q_EMIT PortSelected(Selected);
}

void TReaderController::SelectPort(const QString &entry)
{
    const bool changed = entry != Selected;
    Selected = entry;
    SelectedTyped = !entry.isEmpty() && !Ports.contains(entry);
    if (changed && IsConnected)
        TurnCOM();
}

void TReaderController::PortsChanged()
{
    if (IsConnected || IsReconnecting || Thread->Request.load() != TReadPortThread::RequestNone) {
        PortsStale = true;
        return;
    }
    PortsStale = false;
    btnUpdateClick();
}

bool TReaderController::FlowOutstanding() const
{
    return Outstanding() > 0 || IsReconnecting || Thread->BlockPending.load() ||
           Thread->Request.load() == TReadPortThread::RequestOpenPort;
}

void TReaderController::TurnCOM()
{
    if (IsConnected) {
        Thread->RequestClose();
    } else {
        if (Selected.isEmpty() || Selected == Str(TStr::PortNotSelected))
            return;
        Thread->RequestOpen(Selected);
    }
    SetMode(ModeExchange);
}

void TReaderController::SetConnected()
{
    IsConnected = true;
    // A reader that answers again after a firmware reset did not go to its disk.
    FirmwareReconnect = false;
    if (!IsReconnecting)
        RememberOpenedPort();
    SetMode(ModeConnected);
    Q_EMIT ConnectedChanged(true);
}

void TReaderController::SetDisconnected()
{
    IsConnected = false;
    if (!IsReconnecting) {
        SetMode(ModeDisconnected);
        WrittenOptions.clear();
        if (PortsStale)
            QTimer::singleShot(0, this, &TReaderController::PortsChanged);
        // No reader, no description (a reconnect that failed at last ends here too).
        if (!DescName.isEmpty() || !DescUid.isEmpty() || !DescSwVer.isEmpty() || !DescHwVer.isEmpty()) {
            DescName.clear();
            DescHwVer.clear();
            DescSwVer.clear();
            DescUid.clear();
            Q_EMIT DescriptionChanged();
        }
    }
    Q_EMIT ConnectedChanged(false);
}

void TReaderController::ClearDeviceInfo()
{
    if (IsReconnecting)
        return;
    DescName.clear();
    DescHwVer.clear();
    DescSwVer.clear();
    DescUid.clear();
    Q_EMIT DescriptionChanged();
}

void TReaderController::ShowPortError()
{
    // During a reconnect the next attempt tries again; what stood in the way is said when
    // none succeeds (the last attempt ends here with its box).
    if (Thread->OpenBusy.load())
        ReconnectBusy = true;
    if (IsReconnecting)
        return;
    Q_EMIT PortOpenFailed();
    if (FirmwareReconnect) {
        // The expected end of a firmware update: the reader left its serial port for the
        // firmware disk. Say what comes next rather than that the port is dead.
        FirmwareReconnect = false;
        Prompter.Information(Str(TStr::FirmwareDiskMode));
    } else if (Thread->OpenBusy.load()) {
        Prompter.Error(Str(TStr::PortBusy).arg(PortNameOf(Thread->PortName())));
    } else if (const std::optional<QString> group = Thread->OpenDeniedGroup) {
        // Serial devices on Debian and its kin belong to "dialout".
        const QString owner = group->isEmpty() ? u"dialout"_s : *group;
        Prompter.Error(Str(TStr::PortAccessDenied).arg(PortNameOf(Thread->PortName()), owner));
    } else {
        Prompter.Error(Str(TStr::PortOpenError));
    }
    SetDisconnected();
}

void TReaderController::ShowErrorDot()
{
    // The dot stays until 900 ms after the last failure.
    InfoTimer.start();
    Q_EMIT ErrorDotChanged(true);
}

void TReaderController::StartReconnect()
{
    if (const TFlowRecord *flow = FlowOf(CtxFlowId); flow && flow->Action == ActFirmware)
        FirmwareReconnect = true;
    IsReconnecting = true;
    ReconnectBusy = false;
    Q_EMIT ReconnectStarted();
    if (IsConnected)
        TurnCOM();
    ReconnectCount = 0;
    ReconnectTimer.start();
}

bool TReaderController::IdentityPending() const
{
    for (const auto &[id, flow] : Flows)
        if (flow.Action == ActConnect && flow.Outstanding > 0)
            return true;
    return false;
}

void TReaderController::ReconnectTimerTimer()
{
    // An attempt still under way (the open not yet carried out, or the port open and
    // the identity not yet answered) is not counted against the attempts: over a port
    // that stays while the reader restarts, the open succeeds and only the identity
    // tells whether the reader is back.
    if (Thread->Request.load() != TReadPortThread::RequestNone || (IsConnected && IdentityPending()))
        return;
    if (ReconnectCount >= 2) {
        IsReconnecting = false;
        ReconnectTimer.stop();
    }
    ++ReconnectCount;
    if (!IsConnected) {
        FollowReader();
        TurnCOM();
    }
    if (!IsReconnecting) {
        Q_EMIT ReconnectEnded(IsConnected);
        // The reader came back early and its exchange already ended while the
        // reconnect was still counting: nothing else will enable the window.
        if (IsConnected && Mode == ModeExchange && Outstanding() == 0)
            SetMode(ModeIdle);
    }
}

void TReaderController::RememberOpenedPort()
{
    OpenedPort.reset();
    const QString name = PortNameOf(Selected);
    if (IsEmulatorPortName(name) || !PortInfoSource)
        return;
    if (std::optional<TPortInfo> port = PortInfoFor(PortInfoSource(), name); port && !port->SerialNumber.isEmpty())
        OpenedPort = port;
}

void TReaderController::FollowReader()
{
    if (!OpenedPort || !PortInfoSource)
        return;
    const QString name = PortNameOf(Selected);
    const QList<TPortInfo> ports = PortInfoSource();
    // Still there under its old name (or as a path that still leads somewhere): nothing to follow.
    if (PortInfoFor(ports, name) || (name.contains(u'/') && QFileInfo::exists(name)))
        return;
    const std::optional<TPortInfo> moved = FindSameAdapter(ports, *OpenedPort);
    if (!moved)
        return;
    const QString entry = PortEntryFor(*moved);
    Log(6, u"The reader on %1 came back as %2"_s.arg(name, moved->Name));
    OpenedPort = moved;
    Selected = entry;
    QStringList entries = Ports;
    entries.removeAll(Str(TStr::PortNotSelected));
    if (!entries.contains(entry))
        entries << entry;
    RefreshPortList(entries);
}

int TReaderController::Outstanding() const
{
    int n = int(Batch.size());
    for (const auto &[id, flow] : Flows)
        n += flow.Outstanding;
    return n;
}

TReaderController::TFlowRecord *TReaderController::FlowOf(quint32 id)
{
    const auto it = Flows.find(id);
    return it == Flows.end() ? nullptr : &it->second;
}

bool TReaderController::BeginFlow(int action)
{
    if (BatchDepth++ > 0)
        return false;
    BatchFlow = NextFlowId++;
    TFlowRecord &flow = Flows[BatchFlow];
    flow.Action = action;
    Batch.clear();
    return true;
}

void TReaderController::CommitFlow()
{
    if (BatchDepth == 0 || --BatchDepth > 0)
        return;
    const quint32 id = BatchFlow;
    BatchFlow = 0;
    LastFlow = id;
    TFlowRecord &flow = Flows[id];
    QList<TBatchItem> items;
    items.swap(Batch);
    Q_EMIT FlowStarted(id, flow.Action);
    if (!flow.Refused) {
        for (TBatchItem &item : items) {
            TCmdBuffer &frame = item.Frame;
            frame.FlowId = id;
            frame.Seq = NextSeq++;
            // Remember the area requests and the apply by sequence, so their answers (or
            // their loss) can be told apart later.
            if (const std::optional<TRequest> &request = item.Request; request && request->Command == CmdWrite) {
                if (request->Sub == SubApply)
                    flow.ApplySeq = frame.Seq;
                else if (request->Sub == SubOpen || request->Sub == SubClose)
                    flow.AreaFrames[frame.Seq] = {request->Area, request->Sub};
            }
            if (!item.Block.isEmpty()) {
                flow.BlockFrames[frame.Seq] = item.Block;
                ++flow.PiecesLeft[item.Block];
            }
        }
        // The journal knows of the write before its first block goes out.
        JournalWrite(flow);
        for (const TBatchItem &item : std::as_const(items)) {
            ++flow.Outstanding;
            CommandQueue.Append(item.Frame);
        }
        if (!items.isEmpty())
            Thread->NotifyQueued();
    }
    SettleFlows();
}

void TReaderController::FramesDropped(const QList<TCmdBuffer> &frames)
{
    for (const TCmdBuffer &frame : frames) {
        TFlowRecord *flow = FlowOf(frame.FlowId);
        if (!flow)
            continue;
        flow->Outstanding = qMax(0, flow->Outstanding - 1);
        flow->Dropped = true;
        // The apply went out (it was the frame being exchanged) and no answer came back:
        // the reader may well be restarting. The reconnect finds out.
        if (frame.Seq == flow->ApplySeq && frame.Seq == CtxSeq && !flow->RestartRefused)
            flow->ApplyLost = true;
    }
    DroppedSinceIdle = true;
    SettleFlows();
}

void TReaderController::SettleFlows()
{
    // Flows end in the order they were started.
    for (auto it = Flows.begin(); it != Flows.end();) {
        if (it->first == BatchFlow || it->second.Outstanding > 0) {
            ++it;
            continue;
        }
        const quint32 id = it->first;
        TFlowRecord flow = std::move(it->second);
        it = Flows.erase(it);
        EndFlow(id, flow);
        // Ending a flow may start or end others (a clean-up close, a reconnect).
        it = Flows.upper_bound(id);
    }
    if (Outstanding() > 0)
        return;
    const bool gaveUp = DroppedSinceIdle;
    DroppedSinceIdle = false;
    Q_EMIT LinkIdled(gaveUp);
    // Whatever ended the exchange, the window must not stay disabled; while a reconnect
    // still waits for its reader, it stays in the exchange mode.
    if (Mode == ModeExchange && Thread->Request.load() == TReadPortThread::RequestNone &&
        (!IsReconnecting || IsConnected))
        SetMode(IsConnected ? ModeIdle : ModeDisconnected);
}

void TReaderController::EndFlow(quint32 id, TFlowRecord &flow)
{
    const bool failed = flow.Refused || flow.Dropped || flow.ErrorSeen;
    bool ok = !failed;
    QString message;
    auto fail = [&](TStr text) {
        ok = false;
        message = Str(text);
        if (!flow.BoxShown) {
            flow.BoxShown = true;
            Prompter.Error(message);
        }
    };

    switch (flow.Action) {
    case ActConnect:
        if (failed) {
            // The port opened but no reader told its identity: the connection is of no
            // use. During a reconnect the next attempt tries again, silently.
            if (IsReconnecting) {
                ok = false;
                message = Str(TStr::DevInfoReadFailed);
            } else {
                fail(TStr::DevInfoReadFailed);
            }
            if (IsConnected)
                Thread->RequestClose();
        }
        break;
    case ActRead:
        if (flow.EndShown) {
            ok = flow.EndOk;
            message = flow.EndText;
        } else {
            fail(TStr::AnsReadError);
            WrittenOptions.clear();
            Q_EMIT FlowEnded(FlowReadEnd, false, message);
        }
        break;
    case ActSettingsWrite:
    case ActScenWrite:
    case ActWriteAll:
        if (flow.EndShown) {
            ok = flow.EndOk;
            message = flow.EndText;
        }
        if (flow.ApplyLost) {
            // Whether the reader restarted is decided by the reconnect and the read after it;
            // the lost answer alone does not fail the write.
            ok = flow.EndShown ? flow.EndOk : !(flow.Refused || flow.ErrorSeen);
            if (!IsReconnecting)
                StartReconnect();
        } else if (failed && !flow.EndShown) {
            WrittenOptions.clear();
            fail(TStr::AnsWriteError);
            if (flow.Action != ActSettingsWrite)
                Q_EMIT FlowEnded(FlowWriteEnd, false, message);
        } else if (failed) {
            ok = false;
        }
        if (flow.RestartRefused) {
            ok = false;
            message = Str(TStr::AnsRestartError);
        }
        // A write that failed with a memory area still open closes it again, so the
        // reader is not left half-way through a write.
        if (failed && !flow.OpenAreas.isEmpty() && IsConnected && !IsReconnecting) {
            BeginFlow(ActCleanup);
            for (const quint8 area : std::as_const(flow.OpenAreas))
                SendFileCmd(area, SubClose, FlowNone);
            CommitFlow();
        }
        break;
    case ActFirmware:
        if (flow.RestartSeen) {
            ok = true;
        } else if (flow.BoxShown) {
            ok = false;
            message = Str(TStr::AnsFirmwareResetError);
        } else {
            fail(TStr::AnsFirmwareResetError);
        }
        break;
    case ActRaw:
        // The answer itself (or the refused request) is already in the lists; only a
        // request that got no answer at all needs saying.
        message = flow.LastAnswer;
        if (flow.Refused) {
            ok = false;
            message = LogInfoLines.isEmpty() ? Str(TStr::BadCommand) : LogInfoLines.last();
        } else if (!flow.AnswerSeen) {
            fail(TStr::NoAnswer);
        }
        break;
    case ActCleanup:
    default:
        break;
    }
    if (ok && message.isEmpty())
        message = flow.EndText;
    if (IsWriteAction(flow.Action) && ok && !flow.JournalId.isEmpty())
        WriteJournal.Finish(flow.JournalId);
    Q_EMIT ActionEnded(id, flow.Action, ok, message);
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
    // A lone request is a flow of its own; inside a flow procedure it joins that flow.
    BeginFlow(ActRaw);
    const bool ok = ComposeIntoBatch(kind, index, flow, request);
    CommitFlow();
    return ok;
}

bool TReaderController::ComposeIntoBatch(quint8 kind, int index, quint8 flow, const std::optional<TRequest> &request)
{
    TFlowRecord &record = Flows[BatchFlow];
    const TRequestFrame frame = ComposeRequestFrame(Addr, Cmd, DataVal);
    if (!frame.Valid && !frame.TooLong) {
        AddLogInfo(frame.Error);
        record.Refused = true;
        return false;
    }
    AddLogInfo(Str(TStr::CommandSent) + frame.Stuffed);
    if (frame.TooLong) {
        Log(2, frame.Error);
        record.Refused = true;
        return false;
    }
    TBatchItem item;
    item.Frame.Buf = frame.Bytes;
    item.Frame.Len = int(frame.Bytes.size());
    item.Frame.Kind = kind;
    item.Frame.Index = index;
    item.Frame.Flow = flow;
    item.Request = request;
    item.Block = ComposingBlock;
    Batch.append(std::move(item));
    return true;
}

bool TReaderController::SendApplyCmd()
{
    return SendRequest(ApplyRequest(), KindNone, -1, FlowPlain);
}

void TReaderController::RequestDeviceInfo()
{
    SetMode(ModeExchange);
    BeginFlow(ActConnect);
    SendRequest(IdentityRequest(), KindNone, -1, FlowPlain);
    CommitFlow();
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
    ComposingBlock = BlockNameAt(address);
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
    BeginFlow(ActRaw);
    AddLogInfo(Str(TStr::BadCommand) + hex);
    Flows[BatchFlow].Refused = true;
    CommitFlow();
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
    BtnLoadEnabled = false;
    BeginFlow(ActRead);
    SendReadCmd(OptionBlockAddress, OptionTable.OptionBlockSize(), KindOptions, -1, FlowNone);
    LoadScens();
    CommitFlow();
    BtnLoadEnabled = true;
}

void TReaderController::btnSaveClick()
{
    SetMode(ModeExchange);
    UpdateFormToOptions();
    WrittenOptions = OptionTable.GetOptionsStr();
    Mismatches.clear();
    BeginFlow(ActSettingsWrite);
    SendFileCmd(AreaOptions, SubOpen, FlowNone);
    SendModelWrite(OptionBlockAddress, OptionTable.OptionBlockSize(), WrittenOptions);
    SendFileCmd(AreaOptions, SubClose, FlowPlain);
    SendApplyCmd();
    CommitFlow();
}

bool TReaderController::LoadScens()
{
    BeginFlow(ActRead);
    bool ok = true;
    for (int n = 1; n <= ScenCount && ok; ++n)
        ok = SendReadCmd(SoundScenAddress(n), SoundScenBytes, KindSound, n, n == 1 ? FlowNone : FlowPlain);
    for (int n = 1; n <= ScenCount && ok; ++n)
        ok = SendReadCmd(LightScenAddress(n), LightScenBytes, KindLight, n, n == ScenCount ? FlowReadEnd : FlowPlain);
    ClearScenMarks();
    LightScensChanged = false;
    SoundScenChanged = false;
    CommitFlow();
    return ok;
}

bool TReaderController::SaveScens()
{
    BeginFlow(ActScenWrite);
    // Queueing stops at the first request that cannot be queued. A change mark writes its
    // scenarios; the scenarios marked one by one (a loaded file, an edit) go as well, so
    // nothing the user changed is left out of a write that reports success.
    std::array<bool, ScenCount> soundDone{};
    std::array<bool, ScenCount> lightDone{};
    bool ok = SendFileCmd(AreaSound, SubOpen, FlowNone);
    if (SoundScenChanged) {
        ok = ok && SendModelWrite(SoundScenAddress(1), SoundScenBytes, Store.GetSoundStr(1, true));
        soundDone[0] = true;
    }
    for (int n = 1; n <= ScenCount && ok; ++n)
        if (SoundMarks[size_t(n - 1)] && !soundDone[size_t(n - 1)])
            ok = SendModelWrite(SoundScenAddress(n), SoundScenBytes, Store.GetSoundStr(n, true));
    ok = ok && SendFileCmd(AreaSound, SubClose, FlowPlain);
    ok = ok && SendFileCmd(AreaLight, SubOpen, FlowPlain);
    if (LightScensChanged) {
        for (TSimpleColor color : AllSimpleColors)
            for (const TScenStepRef &pair : SimpleColorPairs(color)) {
                ok = ok && SendModelWrite(LightScenAddress(pair.Scen), LightScenBytes, Store.GetLightStr(pair.Scen));
                lightDone[size_t(pair.Scen - 1)] = true;
            }
    }
    for (int n = 1; n <= ScenCount && ok; ++n)
        if (LightMarks[size_t(n - 1)] && !lightDone[size_t(n - 1)])
            ok = SendModelWrite(LightScenAddress(n), LightScenBytes, Store.GetLightStr(n));
    ok = ok && SendFileCmd(AreaLight, SubClose, FlowWriteEnd);
    ok = ok && SendApplyCmd();
    ClearScenMarks();
    LightScensChanged = false;
    SoundScenChanged = false;
    CommitFlow();
    return ok;
}

void TReaderController::WriteSettingsAndScens()
{
    SetMode(ModeExchange);
    UpdateFormToOptions();
    WrittenOptions = OptionTable.GetOptionsStr();
    Mismatches.clear();
    BeginFlow(ActWriteAll);
    SendFileCmd(AreaOptions, SubOpen, FlowNone);
    SendModelWrite(OptionBlockAddress, OptionTable.OptionBlockSize(), WrittenOptions);
    SendFileCmd(AreaOptions, SubClose, FlowPlain);
    SaveScens();
    CommitFlow();
}

void TReaderController::StartFirmwareUpdate()
{
    BeginFlow(ActFirmware);
    // The reset goes to the configurator's own address whatever the panel holds.
    Addr = IntToHex(ReaderAddress, 2);
    SendRequest(FirmwareResetRequest(), KindNone, -1, FlowPlain);
    AddLogInfo(Str(TStr::FirmwareUpdateStart));
    SendRequest(FirmwareResetRequest(), KindNone, -1, FlowPlain);
    AddLogInfo(Str(TStr::FirmwareUpdateEnd));
    CommitFlow();
}

void TReaderController::ResetClick()
{
    if (Prompter.Confirm(Str(TStr::FirmwareConfirm)) && IsConnected)
        StartFirmwareUpdate();
}

bool TReaderController::DirectWriteBuf(quint32 address, const QByteArray &bytes)
{
    return Thread->DirectWriteBuf(address, reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()),
                                  2000);
}

// ---------------------------------------------------------------- settings page, model side

void TReaderController::UpdateOptionsToForm()
{
    Q_EMIT OptionsToForm();
    LightScensChanged = false;
    SoundScenChanged = false;
}

void TReaderController::UpdateFormToOptions()
{
    Q_EMIT FormToOptions();
}

void TReaderController::ResetToDefaults()
{
    ApplySettingsDefaults(OptionTable, Store);
    ClearScenMarks();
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
        OptionTable.SetDefaultOptions(TOptionTable().GetDefaultsStr());
        return;
    }
    Q_EMIT ModelSetupApplied(*setup);
    OptionTable.SetDefaultOptions(setup->DefaultOptions);
}

void TReaderController::MarkLight(int n, bool on)
{
    LightMarks[size_t(n - 1)] = on;
    Q_EMIT ScenMarksChanged();
}

void TReaderController::MarkSound(int n, bool on)
{
    SoundMarks[size_t(n - 1)] = on;
    Q_EMIT ScenMarksChanged();
}

void TReaderController::ClearScenMarks()
{
    LightMarks.fill(false);
    SoundMarks.fill(false);
    Q_EMIT ScenMarksChanged();
}

// ---------------------------------------------------------------- answers

void TReaderController::SetRequestContext(const TCmdBuffer &frame)
{
    RequestContext.SetRequestContext(frame);
    CtxFlowId = frame.FlowId;
    CtxSeq = frame.Seq;
    CtxAnswer = TAnswer();
}

bool TReaderController::DecodeAnswer(quint8 *answer, int count, QString &resultText)
{
    CtxAnswer = Decoder->ReadCMDBuffer(std::span<quint8>(answer, AnswerBufferSize), count);
    resultText = AnswerText(CtxAnswer);
    return CtxAnswer.Accepted;
}

void TReaderController::ShowDeviceInfo()
{
    DescHwVer = FieldText(DevInfo.HwVer);
    DescSwVer = FieldText(DevInfo.SwVer);
    DescUid = FieldText(DevInfo.Uid);
    DescName = NormaliseDeviceType(DevInfo.Name);
    Q_EMIT DescriptionChanged();
}

void TReaderController::CheckReadBack()
{
    Mismatches.clear();
    const QString readBack = OptionTable.GetOptionsStr();
    if (readBack == WrittenOptions)
        return;
    TOptionTable written;
    written.SetOptionsStr(WrittenOptions);
    for (int i = 0; i < OptionTable.Count(); ++i) {
        const TOptRecord &now = OptionTable.At(i);
        const TOptRecord &sent = written.At(i);
        if (now.Value != sent.Value)
            Mismatches << u"%1 (%2): %3 -> %4"_s.arg(now.Caption, now.Name).arg(sent.IntValue()).arg(now.IntValue());
    }
}

void TReaderController::ReactToAnswer(TFlowRecord &flow, const TAnswer &answer)
{
    switch (answer.Kind) {
    case TAnswerKind::Identity:
        ShowDeviceInfo();
        // A reader coming back from our own write's restart is not a new connection.
        if (!IsReconnecting) {
            FoundUnfinished = WriteJournal.Unfinished(DescUid);
            if (FoundUnfinished) {
                Prompter.Information(UnfinishedWriteText(*FoundUnfinished));
                Q_EMIT UnfinishedWriteFound(*FoundUnfinished);
            }
        }
        if (!DebugMode)
            ApplyModelSetup(DescName);
        if (BtnLoadEnabled && AutoRead)
            ReadSettings();
        break;
    case TAnswerKind::Applied:
    case TAnswerKind::FirmwareReset:
        flow.RestartSeen = true;
        StartReconnect();
        break;
    case TAnswerKind::Error:
        flow.ErrorSeen = true;
        if (answer.ErrorOf == SubIdentity) {
            Prompter.Error(Str(TStr::DevInfoReadFailed));
            flow.BoxShown = true;
        } else if (answer.ErrorOf == SubReset) {
            Prompter.Error(Str(TStr::AnsFirmwareResetError));
            flow.BoxShown = true;
        } else if (answer.ErrorOf == SubApply) {
            Prompter.Error(Str(TStr::AnsRestartError));
            flow.BoxShown = true;
            flow.RestartRefused = true;
        }
        break;
    case TAnswerKind::BadFrame:
    case TAnswerKind::Unknown:
    case TAnswerKind::Fault:
        // Such an answer reaches this handler only when the link has given up on the
        // frame: a flow ending with it has failed, not succeeded.
        flow.ErrorSeen = true;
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

void TReaderController::ProcessAnswer()
{
    const QString result = Thread->ResultText;
    const TAnswer answer = CtxAnswer;
    const quint32 flowId = CtxFlowId;
    const quint64 seq = CtxSeq;
    const bool accepted = answer.Accepted;
    // A frame queued outside any flow record (tests queue some by hand) still gets the
    // handler's reactions; its errors just have no flow to spoil.
    TFlowRecord spare;
    TFlowRecord *found = FlowOf(flowId);
    TFlowRecord &flow = found ? *found : spare;
    flow.AnswerSeen = true;
    flow.LastAnswer = result;
    try {
        // What the answer carries goes into the model here, on the model's own thread.
        StoreAnswer(answer, OptionTable, Store, DevInfo);
        ReactToAnswer(flow, answer);

        if (accepted && answer.Kind == TAnswerKind::WriteTaken)
            NoteTakenPiece(flowId, flow, seq);

        // Area bookkeeping: which memory areas this flow holds open on the reader.
        if (accepted) {
            const auto area = flow.AreaFrames.find(seq);
            if (area != flow.AreaFrames.end()) {
                const auto [number, sub] = area->second;
                if (sub == SubOpen && answer.Kind != TAnswerKind::Error && !flow.OpenAreas.contains(number))
                    flow.OpenAreas << number;
                if (sub == SubClose)
                    flow.OpenAreas.removeAll(number);
            }
        }

        const quint8 notice = RequestContext.NoticeKind;
        if (accepted && (notice == FlowReadEnd || notice == FlowWriteEnd)) {
            const bool failed = flow.ErrorSeen;
            QString message;
            if (notice == FlowReadEnd) {
                Mismatches.clear();
                if (!failed && !WrittenOptions.isEmpty() && VerifyAfterWrite)
                    CheckReadBack();
                WrittenOptions.clear();
                if (failed) {
                    message = Str(TStr::AnsReadError);
                    Prompter.Error(message);
                } else if (!Mismatches.isEmpty()) {
                    message = Str(TStr::ReadBackMismatch).arg(Mismatches.join(u"\r\n"_s));
                    Prompter.Error(message);
                } else {
                    message = Str(TStr::DataReadDone);
                    Prompter.Information(message);
                }
            } else {
                message = failed ? Str(TStr::AnsWriteError) : Str(TStr::DataWrittenDone);
                if (failed)
                    Prompter.Error(message);
                else
                    Prompter.Information(message);
            }
            const bool ok = !failed && (notice != FlowReadEnd || Mismatches.isEmpty());
            flow.EndShown = true;
            flow.EndOk = ok;
            flow.EndText = message;
            flow.BoxShown = flow.BoxShown || !ok;
            Q_EMIT FlowEnded(notice, ok, message);
        }
    } catch (const std::exception &e) {
        LogError(u"ProcessAnswer: "_s, e);
    }
    AddLogMemo(result);
    Log(5, result);
    Thread->ResultText.clear();
    Q_EMIT AnswerProcessed(result);
    Q_EMIT AnswerReceived(flowId, answer);
    // The worker removes an accepted frame right after this returns; one that was not
    // accepted is reported as dropped with the rest of the queue.
    if (accepted) {
        if (TFlowRecord *live = FlowOf(flowId))
            live->Outstanding = qMax(0, live->Outstanding - 1);
        SettleFlows();
    }
}

// ---------------------------------------------------------------- block writes

void TReaderController::BlockProgress(quint32 address, quint32 count)
{
    Q_EMIT BlockProgressed(address, count);
}

void TReaderController::BlockFailed()
{
    Q_EMIT BlockFinished(false);
}

void TReaderController::BlockDone()
{
    Q_EMIT BlockFinished(true);
}

// ---------------------------------------------------------------- write journal

bool TReaderController::IsWriteAction(int action)
{
    return action == ActSettingsWrite || action == ActScenWrite || action == ActWriteAll;
}

QString TReaderController::BlockNameAt(int address) const
{
    if (address == OptionBlockAddress)
        return u"options"_s;
    for (int n = 1; n <= ScenCount; ++n) {
        if (address == SoundScenAddress(n))
            return u"sound %1"_s.arg(n);
        if (address == LightScenAddress(n))
            return u"light %1"_s.arg(n);
    }
    return u"memory %1"_s.arg(address);
}

void TReaderController::JournalWrite(TFlowRecord &flow)
{
    if (!IsWriteAction(flow.Action) || flow.BlockFrames.empty())
        return;
    LastTaken.clear();
    // The blocks in the order they go out.
    QStringList planned;
    for (const auto &[seq, block] : flow.BlockFrames)
        if (!planned.contains(block))
            planned << block;
    // A reader that has not told its identity cannot be told apart from another: its
    // write goes unjournalled rather than into some other reader's record.
    if (DescUid.trimmed().isEmpty())
        return;
    flow.JournalId = DescUid;
    const QString source = WriteSource.isEmpty() ? Str(TStr::WriteSourceWindow) : WriteSource;
    WriteJournal.Begin(flow.JournalId, source, planned);
}

void TReaderController::NoteTakenPiece(quint32 flowId, TFlowRecord &flow, quint64 seq)
{
    const auto it = flow.BlockFrames.find(seq);
    if (it == flow.BlockFrames.end())
        return;
    const QString block = it->second;
    flow.BlockFrames.erase(it);
    if (--flow.PiecesLeft[block] > 0)
        return;
    LastTaken << block;
    if (!flow.JournalId.isEmpty())
        WriteJournal.Took(flow.JournalId, block);
    Q_EMIT BlockTaken(flowId, block);
}

QString TReaderController::UnfinishedWriteText(const TWriteRecord &record)
{
    const QString taken = record.Taken.isEmpty() ? Str(TStr::WriteTookNothing) : BlockListText(record.Taken);
    return Str(TStr::UnfinishedWrite)
        .arg(record.Started.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), record.Source, taken,
             BlockListText(record.Planned));
}

} // namespace tl
