#pragma once

#include "link/blockpiece.h"
#include "link/commandqueue.h"
#include "link/linktimings.h"
#include "link/serialport.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace tl {

class TReadPortOwner;

// The worker that owns the serial port: opens and closes it on request, switches the
// reader to binary mode, sends the queued frames one at a time, reads and decodes the
// answers, retries or gives up, and carries out block writes into reader memory.
// The owner is reached only through blocking calls on the owner's thread.
class TReadPortThread : public QThread
{
    Q_OBJECT
public:
    // Makes the port for a port name (the part of the list entry before its colon).
    // Called on the worker thread, so a real port is created where it is used.
    using TPortMaker = std::function<std::unique_ptr<SerialPort>(const QString &portName)>;

    // `ownerContext` is a QObject living on the owner's thread; the owner's procedures
    // run there. The thread is not started until the first RequestOpen.
    TReadPortThread(TCommandQueue &queue, TReadPortOwner &owner, QObject *ownerContext, TPortMaker portMaker = {},
                    TLinkTimings timings = {});
    ~TReadPortThread() override;

    // User-interface side. With `followMs` > 0 a restarting reader is being followed:
    // until something answers on this opening, each attempt is a short poll after a
    // fresh "#BIN" (TLinkTimings::RestartPollMs), for up to `followMs` from the opening;
    // past that the request fails as one nobody answered.
    void RequestOpen(const QString &portItem, int followMs = 0);
    void RequestClose();
    // Tells the worker that frames were appended to the queue.
    void NotifyQueued();
    // Ends the worker: wakes it and waits until it has ended or the stop wait of the
    // timings has passed, letting the calling thread run the worker's calls into it
    // when `processMessages` is set. True when it ended.
    bool StopWorker(bool processMessages);
    const TLinkTimings &Timings() const { return LinkTimings; }
    // Hands a block write to the worker: its pieces in order (made by the owner) and how
    // to judge each piece's answer; `address` is where the block starts. Refused while
    // the port is closed, frames are queued or another block is pending.
    bool DirectWriteBuf(quint32 address, QList<TBlockPiece> pieces, TBlockJudge judge);

    QString PortName() const;
    // Why the last open failed (the port layer's words); empty after a good open.
    QString OpenErrorText() const;
    int ErrCount() const { return ErrCountValue.load(); }
    int ErrChain() const { return ErrChainValue.load(); }

    enum TRequest : quint8 { RequestNone = 0, RequestOpenPort = 1, RequestClosePort = 2 };

    // Flags shared between the two threads.
    std::atomic<quint8> Request{RequestNone};
    std::atomic<bool> QueueBusy{false};
    std::atomic<bool> BlockPending{false};
    std::atomic<bool> PortOpen{false};
    std::atomic<bool> Finished{true};
    std::atomic<quint32> ProgressAddr{0};
    std::atomic<quint32> ProgressCount{0};
    // The answer code of the piece the reader refused in the last block write; 0 when
    // none was refused. Written by the worker before it reports the block's end.
    std::atomic<quint8> BlockRefusal{0};

    // Result text of the last decoded answer; written by the worker before it calls
    // AnswerReady, read by the owner during that call.
    QString ResultText;
    // Set when the last open failed because this user may not open the port at all: the
    // group that owns it (SerialPort::AccessDeniedGroup). Written by the worker before it
    // calls ShowPortError, read by the owner during that call.
    std::optional<QString> OpenDeniedGroup;
    // Set when the last open failed because another program holds the port.
    std::atomic<bool> OpenBusy{false};
    // The open port failed as one whose device has gone (unplugged): set before the
    // owner hears of the frames left unanswered and of the close, taken by it at the close.
    std::atomic<bool> DeviceLost{false};

protected:
    void run() override;

private:
    void Execute();
    void OpenPort();
    void ClosePort();
    // One cycle of the main loop (may throw TLinkError).
    void Cycle();
    // Logs and counts a failure of the cycle, drops the queue, and keeps the port open
    // unless the device has gone.
    void ErrorTrap(const QString &message);
    // True when the retries are used up.
    // Switches the reader from its text mode to frames ("#BIN").
    void SendBinMode();
    // A restart is followed and nothing has answered on this opening yet: each attempt
    // is a short poll.
    bool Polling() const;
    // A poll got no answer: true when the follow goes on with the next one (after a
    // fresh "#BIN"), false when its time is up.
    bool PollAgain();
    bool CountError(int limit, const QString &what);
    // After a failed attempt: sleeps `pauseMs` reading whatever still arrives, and goes
    // on until the line has been quiet for the quiet gap (at most the drain time past
    // the pause); reads do not wait afterwards.
    void DrainLine(int pauseMs);
    // One read of whatever is on the line, logged as `what` and counted when it brought
    // anything; the bytes read. Throws TLinkError when the port read fails.
    int ReadStray(const QString &what);
    // Empties the queue and tells the owner which frames went unanswered.
    void DropQueue();
    bool WriteLongBuf2Addr();
    // Ends the block handed over: the link is free, then the owner hears how it went.
    void EndBlock(bool ok);
    bool WriteBuf2Addr(const TBlockPiece &piece);
    bool WriteBuf2AddrOnce(const TBlockPiece &piece);
    void SetTimeouts(const TPortTimeouts &timeouts);
    // Sleeps up to `ms`; a wake-up (new request, queued frames, stop) ends an idle
    // sleep early, while `idle` is false only a stop does.
    void Pause(int ms, bool idle);
    void Wake();
    // Waits for the thread to end, at most `ms` (< 0: without limit); see StopWorker.
    bool WaitEnded(int ms, bool processMessages);
    void CallOwner(const std::function<void()> &fn);
    // The same without waiting for it to run: for reports the worker need not wait on
    // (the progress of a block write). Calls posted from here keep their order with the
    // ones above.
    void PostOwner(const std::function<void()> &fn);
    bool Terminated() const { return TerminatedFlag.load(); }

    TCommandQueue &Queue;
    TReadPortOwner &Owner;
    QObject *OwnerContext;
    TPortMaker PortMaker;
    const TLinkTimings LinkTimings;
    std::unique_ptr<SerialPort> Port;
    TPortTimeouts ActiveTimeouts = TPortTimeouts::Idle();

    quint8 Answer[512] = {};
    int AnswerLen = 0;
    bool AnsweredSinceOpen = false; // a reader still restarting at the open missed its #BIN
    bool DrainPending = false;      // a cycle failed: drain the line before the next one
    // The restart being followed on this opening (see RequestOpen).
    bool Following = false;
    int FollowMs = 0;
    QDeadlineTimer FollowDeadline;
    quint32 BlockAddr = 0;
    QList<TBlockPiece> BlockPieces;
    TBlockJudge BlockJudge;

    mutable QMutex NameMutex;
    QString PortNameValue;
    int FollowMsValue = 0;
    QString OpenErrorValue;

    std::atomic<bool> TerminatedFlag{false};
    std::atomic<int> ErrCountValue{0};
    std::atomic<int> ErrChainValue{0};

    QMutex WakeMutex;
    QWaitCondition WakeCondition;
    bool WakePending = false;
};

} // namespace tl
