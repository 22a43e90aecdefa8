#pragma once

#include "control/joboutcome.h"
#include "control/readerstates.h"
#include "link/commandqueue.h"
#include "link/readportowner.h"
#include "link/readportthread.h"
#include "protocol/answer.h"
#include "protocol/requestcontext.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace tl {

class TAnswerDecoder;
class TPortChooser;
class TPrompter;

// One answer as the worker read it, handed to the user-interface thread.
struct TAnswerEvent
{
    quint32 FlowId = 0; // the job its request belonged to (0 when none)
    quint64 Seq = 0;
    TAnswer Answer;
    QString Text;      // the result text shown in the answer list
    quint8 Notice = 0; // the end-of-flow mark of its request
};

// The connection to one reader: the worker thread and its request queue, the status
// mode of the window, the reconnect after a restart and the error dot. Lives on the
// user-interface thread; the worker calls in through TReadPortOwner.
class TConnection : public QObject, public TReadPortOwner, public TReaderStates
{
    Q_OBJECT
public:
    TConnection(TPrompter &prompter, TPortChooser &ports, int optionBlockSize, TReadPortThread::TPortMaker portMaker,
                TLinkTimings timings, QObject *parent = nullptr);
    ~TConnection() override;
    // Stops the worker; its last reports (frames dropped, the port closed) arrive first.
    void Shutdown();

    const TRequestContext &Context() const { return RequestContext; }
    TCommandQueue &Queue() { return CommandQueue; }
    TReadPortThread &Worker() { return *Thread; }

    bool Connected() const { return IsConnected; }
    TMode StatusMode() const { return Mode; }
    bool Reconnecting() const { return IsReconnecting; }
    bool ReconnectFoundPortBusy() const { return ReconnectBusy; }
    // Why the last open failed: PortBusy, NoAccess, or NoPort for any other reason.
    TOutcomeCode OpenFailure() const;
    bool WindowEnabled() const { return IsWindowEnabled; }
    bool LoadEnabled() const { return BtnLoadEnabled; }
    void SetLoadEnabled(bool on) { BtnLoadEnabled = on; }
    void SetMode(TMode mode);
    // A port is held or being opened or closed.
    bool Busy() const;
    // A port is being opened, or a block write waits for the link.
    bool OpenOrBlockPending() const;

    // Connects to the selected port, or disconnects.
    void TurnCOM();
    // Hands frames to the worker.
    void Send(const QList<TCmdBuffer> &frames);
    // The reader restarts: waits for it to come back (afterFirmware: it may come back as
    // its firmware disk instead).
    void StartReconnect(bool afterFirmware);
    // The reader told its identity: it is back (after a firmware reset too).
    void IdentityAnswered() { FirmwareReconnect = false; }
    // After a confirmed firmware reset the port opened and nothing answers on it: the
    // reader is in its firmware disk, on a port that stays. Ends the reconnect; the
    // close that follows says so. False when no firmware reset is being followed.
    bool FirmwareSilence();
    // Nothing is queued any more: the window must not stay disabled; while a reconnect
    // still waits for its reader, it stays in the exchange mode.
    void ExchangeEnded();

    // What the reconnect asks of the jobs: whether an identity request is unanswered and
    // how many frames are outstanding.
    std::function<bool()> IdentityPending;
    std::function<int()> Outstanding;

    // TReadPortOwner, owner's thread.
    void SetConnected() override;
    void RequestDeviceInfo() override;
    void ShowPortError() override;
    void ClearDeviceInfo() override;
    void SetDisconnected() override;
    void ShowErrorDot() override;
    void AnswerReady() override;
    void BlockProgress(quint32 address, quint32 count) override;
    void BlockFailed() override;
    void BlockDone() override;
    void FramesDropped(const QList<TCmdBuffer> &frames) override;
    void QueueEmptied() override { Q_EMIT QueueDrained(); }
    // TReadPortOwner, worker thread.
    void SetRequestContext(const TCmdBuffer &frame) override;
    bool DecodeAnswer(quint8 *answer, int count, QString &resultText) override;

Q_SIGNALS:
    void ModeChanged(tl::TReaderStates::TMode mode);
    void ConnectedChanged(bool connected);
    void ErrorDotChanged(bool visible);
    void ReconnectStarted();
    void ReconnectEnded(bool connected);
    void PortOpenFailed();
    void BlockProgressed(quint32 address, quint32 count);
    void BlockFinished(bool ok);
    void QueueDrained();
    // The port opened: the reader's identity is wanted.
    void IdentityWanted();
    void AnswerArrived(const tl::TAnswerEvent &event);
    void FramesLost(const QList<tl::TCmdBuffer> &frames, quint64 exchangedSeq);
    // The connection ended for good (not for a reconnect), before ConnectedChanged.
    void Ended();
    // The reader's description no longer holds.
    void DescriptionLost();
    // The connected reader's port went away (unplugged), outside a restart.
    void ReaderLost(const QString &port);

private:
    void ReconnectTimerTimer();
    // The same, a reopen following a restart for up to `followMs` (see
    // TReadPortThread::RequestOpen).
    void TurnCOM(int followMs);

    TPrompter &Prompter;
    TPortChooser &Ports;
    TRequestContext RequestContext;
    std::unique_ptr<TAnswerDecoder> Decoder;
    TCommandQueue CommandQueue;
    std::unique_ptr<TReadPortThread> Thread;
    bool IsConnected = false;
    bool IsReconnecting = false;
    bool ReconnectBusy = false;
    bool IsWindowEnabled = true;
    bool BtnLoadEnabled = false;
    bool FirmwareReconnect = false; // the reconnect follows a confirmed firmware reset
    TMode Mode = TMode::Disconnected;
    int ReconnectCount = 0;
    QTimer ReconnectTimer;
    QTimer InfoTimer;
    // The frame being answered: written on the worker thread before the handler runs.
    quint32 CtxFlowId = 0;
    quint64 CtxSeq = 0;
    TAnswer CtxAnswer; // the worker's decoding of it, read by the handler it waits for
};

} // namespace tl
