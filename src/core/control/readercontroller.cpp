#include "control/readercontroller.h"

#include "devices/devlist.h"
#include "lang/strings.h"
#include "log/logging.h"
#include "protocol/answerdecoder.h"
#include "protocol/requestframe.h"
#include "settings/settingsdefaults.h"
#include "util/hexutil.h"

#include <QFileInfo>

#include <span>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr int MaxLogLines = 3000;
constexpr int SoundScenBytes = 48;
constexpr int LightScenBytes = 124;

int SoundScenAddress(int n)
{
    return 48 * n - 1;
}

int LightScenAddress(int n)
{
    return 124 * n + 887;
}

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
    Decoder = std::make_unique<TAnswerDecoder>(OptionTable, Store, DevInfo, RequestContext);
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
    // The selection stays on the same port when it is still there, else the first.
    Selected = Ports.first();
    if (remembered != Str(TStr::PortNotSelected) && Ports.contains(remembered))
        Selected = remembered;
    Q_EMIT PortSelected(Selected);
}

void TReaderController::SelectPort(const QString &entry)
{
    const bool changed = entry != Selected;
    Selected = entry;
    if (changed && IsConnected)
        TurnCOM();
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
    if (IsReconnecting)
        return;
    Q_EMIT PortOpenFailed();
    if (const std::optional<QString> group = Thread->OpenDeniedGroup) {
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
    IsReconnecting = true;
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
    QList<TCmdBuffer> frames;
    frames.swap(Batch);
    Q_EMIT FlowStarted(id, flow.Action);
    if (!flow.Refused) {
        for (TCmdBuffer &frame : frames) {
            frame.FlowId = id;
            frame.Seq = NextSeq++;
            // Remember the area requests and the apply by sequence, so their answers (or
            // their loss) can be told apart later. Their bytes never need stuffing.
            const QByteArray &raw = frame.Buf;
            if (raw.size() >= 7 && quint8(raw[2]) == 0x05) {
                const quint8 count = quint8(raw[3]), sub = quint8(raw[4]);
                if (count == 1 && sub == 0x07)
                    flow.ApplySeq = frame.Seq;
                else if (count == 2 && (sub == 0x01 || sub == 0x02) && raw.size() >= 8)
                    flow.AreaFrames[frame.Seq] = {IntToHex(quint8(raw[5]), 2), IntToHex(sub, 2)};
            }
            ++flow.Outstanding;
            CommandQueue.Append(frame);
        }
        if (!frames.isEmpty())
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
            for (const QString &area : std::as_const(flow.OpenAreas))
                SendFileCmd(area, u"02"_s, FlowNone);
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
    SetMode(ModeExchange);
    // A lone request is a flow of its own; inside a flow procedure it joins that flow.
    BeginFlow(ActRaw);
    const bool ok = ComposeIntoBatch(kind, index, flow);
    CommitFlow();
    return ok;
}

bool TReaderController::ComposeIntoBatch(quint8 kind, int index, quint8 flow)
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
    TCmdBuffer buffer;
    buffer.Buf = frame.Bytes;
    buffer.Len = int(frame.Bytes.size());
    buffer.Kind = kind;
    buffer.Index = index;
    buffer.Flow = flow;
    Batch.append(std::move(buffer));
    return true;
}

bool TReaderController::SendApplyCmd()
{
    Cmd = u"05"_s;
    DataVal = u"07"_s;
    return SendCommand(KindNone, -1, FlowPlain);
}

void TReaderController::RequestDeviceInfo()
{
    SetMode(ModeExchange);
    BeginFlow(ActConnect);
    Cmd = u"04"_s;
    DataVal = u"06"_s;
    SendCommand(KindNone, -1, FlowPlain);
    CommitFlow();
}

bool TReaderController::SendFileCmd(const QString &area, const QString &operation, quint8 flow)
{
    Cmd = u"05"_s;
    DataVal = operation + area;
    return SendCommand(KindNone, -1, flow);
}

bool TReaderController::SendReadCmd(int address, int length, quint8 kind, int index, quint8 flow)
{
    Cmd = u"04"_s;
    DataVal = u"04"_s + IntToHex(quint32(address), 4) + IntToHex(quint32(length), 2);
    return SendCommand(kind, index, flow);
}

bool TReaderController::SendWriteCmd(int address, int length, const QString &data)
{
    Cmd = u"05"_s;
    const int piece = DataLen;
    // A refused piece does not stop the later ones; the result says whether all went.
    bool all = true;
    auto sendPiece = [&](int offset, int count) {
        DataVal = u"03"_s + IntToHex(quint32(address + offset), 4) + IntToHex(quint32(count), 2) +
                  data.mid(2 * offset, 2 * count);
        all = SendCommand(KindNone, -1, FlowPlain) && all;
    };
    if (piece > 0 && piece < length) {
        const int whole = length / piece;
        for (int k = 0; k < whole; ++k)
            sendPiece(piece * k, piece);
        if (length % piece > 0)
            sendPiece(piece * whole, length % piece);
    } else {
        sendPiece(0, length);
    }
    return all;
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
    SendFileCmd(u"01"_s, u"01"_s, FlowNone);
    SendWriteCmd(OptionBlockAddress, OptionTable.OptionBlockSize(), OptionTable.GetOptionsStr());
    SendFileCmd(u"01"_s, u"02"_s, FlowPlain);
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
    bool ok = SendFileCmd(u"02"_s, u"01"_s, FlowNone);
    if (SoundScenChanged) {
        ok = ok && SendWriteCmd(SoundScenAddress(1), SoundScenBytes, Store.GetSoundStr(1, true));
        soundDone[0] = true;
    }
    for (int n = 1; n <= ScenCount && ok; ++n)
        if (SoundMarks[size_t(n - 1)] && !soundDone[size_t(n - 1)])
            ok = SendWriteCmd(SoundScenAddress(n), SoundScenBytes, Store.GetSoundStr(n, true));
    ok = ok && SendFileCmd(u"02"_s, u"02"_s, FlowPlain);
    ok = ok && SendFileCmd(u"03"_s, u"01"_s, FlowPlain);
    if (LightScensChanged) {
        for (TSimpleColor color : AllSimpleColors)
            for (const TScenStepRef &pair : SimpleColorPairs(color)) {
                ok = ok && SendWriteCmd(LightScenAddress(pair.Scen), LightScenBytes, Store.GetLightStr(pair.Scen));
                lightDone[size_t(pair.Scen - 1)] = true;
            }
    }
    for (int n = 1; n <= ScenCount && ok; ++n)
        if (LightMarks[size_t(n - 1)] && !lightDone[size_t(n - 1)])
            ok = SendWriteCmd(LightScenAddress(n), LightScenBytes, Store.GetLightStr(n));
    ok = ok && SendFileCmd(u"03"_s, u"02"_s, FlowWriteEnd);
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
    SendFileCmd(u"01"_s, u"01"_s, FlowNone);
    SendWriteCmd(OptionBlockAddress, OptionTable.OptionBlockSize(), WrittenOptions);
    SendFileCmd(u"01"_s, u"02"_s, FlowPlain);
    SaveScens();
    CommitFlow();
}

void TReaderController::StartFirmwareUpdate()
{
    BeginFlow(ActFirmware);
    Addr = u"02"_s;
    Cmd = u"05"_s;
    DataVal = u"05"_s;
    SendCommand(KindNone, -1, FlowPlain);
    Addr = u"02"_s;
    Cmd = u"05"_s;
    DataVal = u"05"_s;
    AddLogInfo(Str(TStr::FirmwareUpdateStart));
    SendCommand(KindNone, -1, FlowPlain);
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
    CtxAccepted = false;
}

bool TReaderController::DecodeAnswer(quint8 *answer, int count, QString &resultText)
{
    CtxAccepted = Decoder->ReadCMDBuffer(std::span<quint8>(answer, AnswerBufferSize), count, resultText);
    return CtxAccepted;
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

void TReaderController::ProcessAnswer()
{
    const QString result = Thread->ResultText;
    const quint32 flowId = CtxFlowId;
    const quint64 seq = CtxSeq;
    const bool accepted = CtxAccepted;
    // A frame queued outside any flow record (tests queue some by hand) still gets the
    // handler's reactions; its errors just have no flow to spoil.
    TFlowRecord spare;
    TFlowRecord *found = FlowOf(flowId);
    TFlowRecord &flow = found ? *found : spare;
    flow.AnswerSeen = true;
    flow.LastAnswer = result;
    try {
        if (result.contains(Str(TStr::AnsDevInfoRead))) {
            ShowDeviceInfo();
            if (!DebugMode)
                ApplyModelSetup(DescName);
            if (BtnLoadEnabled && AutoRead)
                ReadSettings();
        }
        if (result.contains(Str(TStr::AnsDataRead)))
            UpdateOptionsToForm();
        if (result.contains(Str(TStr::AnsSettingsApplied)) || result.contains(Str(TStr::AnsFirmwareReset))) {
            flow.RestartSeen = true;
            StartReconnect();
        }
        if (result.contains(Str(TStr::AnsDevInfoError))) {
            Prompter.Error(Str(TStr::DevInfoReadFailed));
            flow.BoxShown = true;
            flow.ErrorSeen = true;
        }
        for (TStr phrase : {TStr::AnsWriteError, TStr::AnsReadError, TStr::AnsFileCloseError, TStr::AnsFileOpenError})
            if (result.contains(Str(phrase)))
                flow.ErrorSeen = true;
        if (result.contains(Str(TStr::AnsFirmwareResetError))) {
            Prompter.Error(Str(TStr::AnsFirmwareResetError));
            flow.BoxShown = true;
            flow.ErrorSeen = true;
        }
        if (result.contains(Str(TStr::AnsRestartError))) {
            Prompter.Error(Str(TStr::AnsRestartError));
            flow.BoxShown = true;
            flow.ErrorSeen = true;
            flow.RestartRefused = true;
        }

        // A broken answer or an unknown code reaches this handler only when the link has
        // given up on the frame: a flow ending with it has failed, not succeeded.
        if (result.contains(Str(TStr::AnsBadCrcOrLength)) || result.contains(Str(TStr::AnsUnknownCommand)))
            flow.ErrorSeen = true;

        // Area bookkeeping: which memory areas this flow holds open on the reader.
        if (accepted) {
            const auto area = flow.AreaFrames.find(seq);
            if (area != flow.AreaFrames.end()) {
                const bool opened = area->second.second == u"01"_s;
                const bool good =
                    !result.contains(Str(TStr::AnsFileOpenError)) && !result.contains(Str(TStr::AnsFileCloseError));
                if (opened && good && !flow.OpenAreas.contains(area->second.first))
                    flow.OpenAreas << area->second.first;
                if (!opened)
                    flow.OpenAreas.removeAll(area->second.first);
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

} // namespace tl
