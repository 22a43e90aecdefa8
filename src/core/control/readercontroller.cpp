#include "control/readercontroller.h"

#include "control/requestframe.h"
#include "devices/devlist.h"
#include "lang/strings.h"
#include "link/answerdecoder.h"
#include "link/hexutil.h"
#include "log/logging.h"
#include "settings/settingsdefaults.h"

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
    connect(&InfoTimer, &QTimer::timeout, this, [this] {
        Q_EMIT ErrorDotChanged(false);
    });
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
    SetMode(ModeConnected);
    Q_EMIT ConnectedChanged(true);
}

void TReaderController::SetDisconnected()
{
    IsConnected = false;
    if (!IsReconnecting) {
        SetMode(ModeDisconnected);
        WrittenOptions.clear();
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

void TReaderController::ReconnectTimerTimer()
{
    if (ReconnectCount >= 2) {
        IsReconnecting = false;
        ReconnectTimer.stop();
    }
    ++ReconnectCount;
    if (!IsConnected)
        TurnCOM();
    if (!IsReconnecting) {
        Q_EMIT ReconnectEnded(IsConnected);
        // The reader came back early and its exchange already ended while the
        // reconnect was still counting: nothing else will enable the window.
        if (IsConnected && Mode == ModeExchange && CommandQueue.IsEmpty() && !Thread->QueueBusy.load())
            SetMode(ModeIdle);
    }
}

void TReaderController::LinkIdle(bool gaveUp)
{
    // A flow whose last request was dropped with the queue never gets its end-of-flow
    // answer: say that it failed instead of saying nothing.
    if (gaveUp && PendingFlow != 0) {
        const int flow = PendingFlow;
        const QString message = Str(flow == FlowReadEnd ? TStr::AnsReadError : TStr::AnsWriteError);
        Prompter.Error(message);
        Q_EMIT FlowEnded(flow, false, message);
    }
    if (gaveUp)
        WrittenOptions.clear();
    PendingFlow = 0;
    Q_EMIT LinkIdled(gaveUp);
    // An exchange that ended without an end-of-flow answer (a raw request, a failed
    // identity, a give-up) must not leave the window disabled, nor its error answers
    // count against the next flow.
    if (Mode == ModeExchange && !IsReconnecting && Thread->Request.load() == TReadPortThread::RequestNone) {
        Thread->ErrorFlag.store(false);
        SetMode(IsConnected ? ModeIdle : ModeDisconnected);
    }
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
    const TRequestFrame frame = ComposeRequestFrame(Addr, Cmd, DataVal);
    if (!frame.Valid && !frame.TooLong) {
        AddLogInfo(frame.Error);
        return false;
    }
    AddLogInfo(Str(TStr::CommandSent) + frame.Stuffed);
    if (frame.TooLong) {
        Log(2, frame.Error);
        return false;
    }
    TCmdBuffer buffer;
    buffer.Buf = frame.Bytes;
    buffer.Len = int(frame.Bytes.size());
    buffer.Kind = kind;
    buffer.Index = index;
    buffer.Flow = flow;
    CommandQueue.Append(std::move(buffer));
    if (flow == FlowReadEnd || flow == FlowWriteEnd)
        PendingFlow = flow;
    Thread->NotifyQueued();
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
    Cmd = u"04"_s;
    DataVal = u"06"_s;
    SendCommand(KindNone, -1, FlowPlain);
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
        DataVal = u"03"_s + IntToHex(quint32(address + offset), 4) + IntToHex(quint32(count), 2)
                  + data.mid(2 * offset, 2 * count);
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
    // A refused request queues nothing, so no answer would ever enable the window again.
    if (!SendCommand(KindNone, -1, FlowPlain))
        SetMode(IsConnected ? ModeIdle : ModeDisconnected);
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
    SendReadCmd(OptionBlockAddress, OptionTable.OptionBlockSize(), KindOptions, -1, FlowNone);
    LoadScens();
    BtnLoadEnabled = true;
}

void TReaderController::btnSaveClick()
{
    SetMode(ModeExchange);
    UpdateFormToOptions();
    WrittenOptions = OptionTable.GetOptionsStr();
    Mismatches.clear();
    SendFileCmd(u"01"_s, u"01"_s, FlowNone);
    SendWriteCmd(OptionBlockAddress, OptionTable.OptionBlockSize(), OptionTable.GetOptionsStr());
    SendFileCmd(u"01"_s, u"02"_s, FlowPlain);
    SendApplyCmd();
}

bool TReaderController::LoadScens()
{
    bool ok = true;
    for (int n = 1; n <= ScenCount && ok; ++n)
        ok = SendReadCmd(SoundScenAddress(n), SoundScenBytes, KindSound, n, n == 1 ? FlowNone : FlowPlain);
    for (int n = 1; n <= ScenCount && ok; ++n)
        ok = SendReadCmd(LightScenAddress(n), LightScenBytes, KindLight, n, n == ScenCount ? FlowReadEnd : FlowPlain);
    ClearScenMarks();
    LightScensChanged = false;
    SoundScenChanged = false;
    return ok;
}

bool TReaderController::SaveScens()
{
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
    return ok;
}

void TReaderController::WriteSettingsAndScens()
{
    SetMode(ModeExchange);
    UpdateFormToOptions();
    WrittenOptions = OptionTable.GetOptionsStr();
    Mismatches.clear();
    SendFileCmd(u"01"_s, u"01"_s, FlowNone);
    SendWriteCmd(OptionBlockAddress, OptionTable.OptionBlockSize(), WrittenOptions);
    SendFileCmd(u"01"_s, u"02"_s, FlowPlain);
    SaveScens();
}

void TReaderController::StartFirmwareUpdate()
{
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
}

void TReaderController::ResetClick()
{
    if (Prompter.Confirm(Str(TStr::FirmwareConfirm)) && IsConnected)
        StartFirmwareUpdate();
}

bool TReaderController::DirectWriteBuf(quint32 address, const QByteArray &bytes)
{
    return Thread->DirectWriteBuf(address, reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()), 2000);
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
}

bool TReaderController::DecodeAnswer(quint8 *answer, int count, QString &resultText)
{
    return Decoder->ReadCMDBuffer(std::span<quint8>(answer, AnswerBufferSize), count, resultText);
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
        if (result.contains(Str(TStr::AnsSettingsApplied)) || result.contains(Str(TStr::AnsFirmwareReset)))
            StartReconnect();
        if (result.contains(Str(TStr::AnsDevInfoError))) {
            Prompter.Error(Str(TStr::DevInfoReadFailed));
            Thread->ErrorFlag.store(true);
        }
        for (TStr phrase : {TStr::AnsWriteError, TStr::AnsReadError, TStr::AnsFileCloseError, TStr::AnsFileOpenError})
            if (result.contains(Str(phrase)))
                Thread->ErrorFlag.store(true);
        if (result.contains(Str(TStr::AnsFirmwareResetError)))
            Prompter.Error(Str(TStr::AnsFirmwareResetError));
        if (result.contains(Str(TStr::AnsRestartError)))
            Prompter.Error(Str(TStr::AnsRestartError));

        // A broken answer or an unknown code reaches this handler only when the link has
        // given up on the frame: a flow ending with it has failed, not succeeded.
        if (result.contains(Str(TStr::AnsBadCrcOrLength)) || result.contains(Str(TStr::AnsUnknownCommand)))
            Thread->ErrorFlag.store(true);

        const quint8 notice = RequestContext.NoticeKind;
        if (notice == FlowReadEnd || notice == FlowWriteEnd) {
            PendingFlow = 0;
            const bool failed = Thread->ErrorFlag.load();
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
            SetMode(ModeIdle);
            Thread->ErrorFlag.store(false);
            Q_EMIT FlowEnded(notice, !failed && (notice != FlowReadEnd || Mismatches.isEmpty()), message);
        }
    } catch (const std::exception &e) {
        Log(2, u"ProcessAnswer: "_s + QString::fromUtf8(e.what()));
    }
    AddLogMemo(result);
    Log(5, result);
    Thread->ResultText.clear();
    Q_EMIT AnswerProcessed(result);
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
