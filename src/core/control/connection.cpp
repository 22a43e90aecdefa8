#include "control/connection.h"

#include "control/portchooser.h"
#include "control/prompter.h"
#include "lang/strings.h"
#include "link/serialport.h"
#include "protocol/answerdecoder.h"

#include <limits>
#include <span>

using namespace Qt::StringLiterals;

namespace tl {

TConnection::TConnection(TPrompter &prompter, TPortChooser &ports, int optionBlockSize,
                         TReadPortThread::TPortMaker portMaker, TLinkTimings timings, QObject *parent)
    : QObject(parent), Prompter(prompter), Ports(ports)
{
    Decoder = std::make_unique<TAnswerDecoder>(RequestContext, optionBlockSize);
    Thread = std::make_unique<TReadPortThread>(CommandQueue, *this, this, std::move(portMaker), timings);
    ReconnectTimer.setInterval(timings.ReconnectIntervalMs);
    connect(&ReconnectTimer, &QTimer::timeout, this, &TConnection::ReconnectTimerTimer);
    InfoTimer.setInterval(timings.ErrorDotMs);
    InfoTimer.setSingleShot(true);
    connect(&InfoTimer, &QTimer::timeout, this, [this] { Q_EMIT ErrorDotChanged(false); });
}

TConnection::~TConnection()
{
    Shutdown();
}

void TConnection::Shutdown()
{
    if (!Thread)
        return;
    Thread->StopWorker(true);
    Thread.reset();
    CommandQueue.Clear();
}

void TConnection::SetMode(TMode mode)
{
    Mode = mode;
    switch (mode) {
    case TMode::Disconnected:
        BtnLoadEnabled = false;
        IsWindowEnabled = true;
        break;
    case TMode::Connected:
        BtnLoadEnabled = true;
        break;
    case TMode::Exchange:
        IsWindowEnabled = false;
        break;
    case TMode::Idle:
        IsWindowEnabled = true;
        break;
    }
    Q_EMIT ModeChanged(mode);
}

bool TConnection::Busy() const
{
    return IsConnected || IsReconnecting || Thread->Request.load() != TReadPortThread::RequestNone;
}

bool TConnection::OpenOrBlockPending() const
{
    return Thread->BlockPending.load() || Thread->Request.load() == TReadPortThread::RequestOpenPort;
}

void TConnection::TurnCOM()
{
    TurnCOM(0);
}

void TConnection::TurnCOM(int followMs)
{
    if (IsConnected) {
        Thread->RequestClose();
    } else {
        if (!Ports.HasPort())
            return;
        Thread->RequestOpen(Ports.Selected(), followMs);
    }
    SetMode(TMode::Exchange);
}

void TConnection::Send(const QList<TCmdBuffer> &frames)
{
    for (const TCmdBuffer &frame : frames)
        CommandQueue.Append(frame);
    if (!frames.isEmpty())
        Thread->NotifyQueued();
}

void TConnection::SetConnected()
{
    IsConnected = true;
    // An open port is no reader yet: after a firmware reset the port may stay while the
    // reader sits in its disk. Only its identity tells (IdentityAnswered).
    if (!IsReconnecting)
        Ports.RememberOpenedPort();
    SetMode(TMode::Connected);
    Q_EMIT ConnectedChanged(true);
}

void TConnection::RequestDeviceInfo()
{
    Q_EMIT IdentityWanted();
}

void TConnection::SetDisconnected()
{
    IsConnected = false;
    const bool lost = Thread->DeviceLost.exchange(false);
    if (!IsReconnecting) {
        if (FirmwareReconnect) {
            // The port stayed and the reader fell silent on it: its firmware disk.
            FirmwareReconnect = false;
            Prompter.Information(Str(TStr::FirmwareDiskMode));
        } else if (lost) {
            Q_EMIT ReaderLost(PortNameOf(Thread->PortName()));
        }
        SetMode(TMode::Disconnected);
        Q_EMIT Ended();
    }
    Q_EMIT ConnectedChanged(false);
}

bool TConnection::FirmwareSilence()
{
    if (!FirmwareReconnect)
        return false;
    // No more attempts: a reader in its disk does not come back on this port.
    ReconnectTimer.stop();
    if (IsReconnecting) {
        IsReconnecting = false;
        Q_EMIT ReconnectEnded(false);
    }
    return true;
}

void TConnection::ClearDeviceInfo()
{
    if (!IsReconnecting)
        Q_EMIT DescriptionLost();
}

TOutcomeCode TConnection::OpenFailure() const
{
    if (Thread->OpenBusy.load())
        return TOutcomeCode::PortBusy;
    if (Thread->OpenDeniedGroup)
        return TOutcomeCode::NoAccess;
    return TOutcomeCode::NoPort;
}

void TConnection::ShowPortError()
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

void TConnection::ShowErrorDot()
{
    // The dot stays until the error-dot time after the last failure.
    InfoTimer.start();
    Q_EMIT ErrorDotChanged(true);
}

void TConnection::StartReconnect(bool afterFirmware)
{
    if (afterFirmware)
        FirmwareReconnect = true;
    IsReconnecting = true;
    ReconnectBusy = false;
    Q_EMIT ReconnectStarted();
    if (IsConnected)
        TurnCOM();
    ReconnectCount = 0;
    ReconnectTimer.start();
}

void TConnection::ReconnectTimerTimer()
{
    // An attempt still under way (the open not yet carried out, or the port open and
    // the identity not yet answered) is not counted against the attempts: over a port
    // that stays while the reader restarts, the open succeeds and only the identity
    // tells whether the reader is back.
    if (Thread->Request.load() != TReadPortThread::RequestNone || (IsConnected && IdentityPending && IdentityPending()))
        return;
    if (ReconnectCount >= Thread->Timings().ReconnectAttempts - 1) {
        IsReconnecting = false;
        ReconnectTimer.stop();
    }
    ++ReconnectCount;
    if (!IsConnected) {
        Ports.FollowReader();
        // A port that opens while the reader still restarts (one that stays) is polled
        // until the reader answers, for as long as the reconnect waits for a port that
        // goes: the reader is followed as soon as it is back.
        const TLinkTimings &t = Thread->Timings();
        TurnCOM(
            int(qMin<qint64>(qint64(t.ReconnectIntervalMs) * t.ReconnectAttempts, std::numeric_limits<int>::max())));
    }
    if (!IsReconnecting) {
        Q_EMIT ReconnectEnded(IsConnected);
        // The reader came back early and its exchange already ended while the
        // reconnect was still counting: nothing else will enable the window.
        if (IsConnected && Mode == TMode::Exchange && (!Outstanding || Outstanding() == 0))
            SetMode(TMode::Idle);
    }
}

void TConnection::ExchangeEnded()
{
    if (Mode == TMode::Exchange && Thread->Request.load() == TReadPortThread::RequestNone &&
        (!IsReconnecting || IsConnected))
        SetMode(IsConnected ? TMode::Idle : TMode::Disconnected);
}

void TConnection::SetRequestContext(const TCmdBuffer &frame)
{
    RequestContext.SetRequestContext(frame);
    CtxFlowId = frame.Tag;
    CtxSeq = frame.Seq;
    CtxAnswer = TAnswer();
}

bool TConnection::DecodeAnswer(quint8 *answer, int count, QString &resultText)
{
    CtxAnswer = Decoder->ReadCMDBuffer(std::span<quint8>(answer, AnswerBufferSize), count);
    resultText = AnswerText(CtxAnswer);
    return CtxAnswer.Accepted;
}

void TConnection::AnswerReady()
{
    TAnswerEvent event;
    event.FlowId = CtxFlowId;
    event.Seq = CtxSeq;
    event.Answer = CtxAnswer;
    event.Text = Thread->ResultText;
    event.Notice = RequestContext.NoticeKind;
    Q_EMIT AnswerArrived(event);
    Thread->ResultText.clear();
}

void TConnection::FramesDropped(const QList<TCmdBuffer> &frames)
{
    Q_EMIT FramesLost(frames, CtxSeq);
}

void TConnection::BlockProgress(quint32 address, quint32 count)
{
    Q_EMIT BlockProgressed(address, count);
}

void TConnection::BlockFailed()
{
    Q_EMIT BlockFinished(false);
}

void TConnection::BlockDone()
{
    Q_EMIT BlockFinished(true);
}

} // namespace tl
