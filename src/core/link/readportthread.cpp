#include "link/readportthread.h"

#include "link/frame.h"
#include "link/framelink.h"
#include "link/linkerror.h"
#include "link/readportowner.h"
#include "link/serialport.h"
#include "log/logging.h"
#include "util/hexutil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tl {

namespace {
constexpr int StrayReadSize = 257;
} // namespace

TReadPortThread::TReadPortThread(TCommandQueue &queue, TReadPortOwner &owner, QObject *ownerContext,
                                 TPortMaker portMaker, TLinkTimings timings)
    : Queue(queue), Owner(owner), OwnerContext(ownerContext), PortMaker(std::move(portMaker)), LinkTimings(timings)
{
    if (!PortMaker)
        PortMaker = [](const QString &name) { return CreatePortFor(name); };
}

TReadPortThread::~TReadPortThread()
{
    // A running thread must not be destroyed: past the stop wait, keep running the
    // worker's calls into this thread until its current port wait expires.
    if (isRunning() && !StopWorker(true))
        WaitEnded(-1, true);
}

QString TReadPortThread::PortName() const
{
    QMutexLocker lock(&NameMutex);
    return PortNameValue;
}

QString TReadPortThread::OpenErrorText() const
{
    QMutexLocker lock(&NameMutex);
    return OpenErrorValue;
}

void TReadPortThread::RequestOpen(const QString &portItem, int followMs)
{
    {
        QMutexLocker lock(&NameMutex);
        PortNameValue = portItem.trimmed();
        FollowMsValue = followMs;
    }
    Request.store(RequestOpenPort);
    if (!isRunning() && !Terminated()) {
        Finished.store(false);
        // The lowest priority above idle: the link polls and must not take the
        // window's time.
        start(QThread::LowestPriority);
    }
    Wake();
}

void TReadPortThread::RequestClose()
{
    Request.store(RequestClosePort);
    Wake();
}

void TReadPortThread::NotifyQueued()
{
    QueueBusy.store(true);
    Wake();
}

bool TReadPortThread::StopWorker(bool processMessages)
{
    if (!Terminated()) {
        TerminatedFlag.store(true);
        Wake();
    }
    return WaitEnded(LinkTimings.StopWaitMs, processMessages);
}

bool TReadPortThread::WaitEnded(int ms, bool processMessages)
{
    const QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    if (!processMessages || !OwnerContext || QThread::currentThread() != OwnerContext->thread())
        return wait(deadline);
    // The worker may be inside a blocking call into this thread (closing the port tells
    // the owner): an event loop runs those calls and ends the moment the thread does.
    QEventLoop loop;
    connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::DirectConnection);
    // A thread that ended before the loop started has already said so: look once the
    // loop runs.
    QMetaObject::invokeMethod(
        &loop,
        [this, &loop] {
            if (Finished.load())
                loop.quit();
        },
        Qt::QueuedConnection);
    QTimer limit;
    limit.setSingleShot(true);
    if (ms >= 0) {
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(ms);
    }
    if (isRunning())
        loop.exec();
    // Past Execute the thread only returns from run(): that wait is short.
    return Finished.load() ? wait() : wait(QDeadlineTimer(0));
}

bool TReadPortThread::DirectWriteBuf(quint32 address, QList<TBlockPiece> pieces, TBlockJudge judge)
{
    quint32 length = 0;
    for (const TBlockPiece &piece : pieces)
        length += piece.Length;
    Log(7, u"DirectWriteBuf::Start Addr=%1, Len=%2, Pieces=%3"_s.arg(IntToHex(address, 4).toLower())
               .arg(length)
               .arg(pieces.size()));
    // The progress figures belong to the transfer under way: a refused request must
    // not overwrite them.
    if (!PortOpen.load() || QueueBusy.load() || BlockPending.load() || (!pieces.isEmpty() && !judge))
        return false;
    ProgressAddr.store(address);
    ProgressCount.store(0);
    BlockAddr = address;
    BlockPieces = std::move(pieces);
    BlockJudge = std::move(judge);
    BlockPending.store(true);
    Wake();
    return true;
}

void TReadPortThread::Wake()
{
    QMutexLocker lock(&WakeMutex);
    WakePending = true;
    WakeCondition.wakeAll();
}

void TReadPortThread::Pause(int ms, bool idle)
{
    QElapsedTimer clock;
    clock.start();
    QMutexLocker lock(&WakeMutex);
    for (;;) {
        if (Terminated())
            return;
        if (idle && WakePending) {
            WakePending = false;
            return;
        }
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return;
        WakeCondition.wait(&WakeMutex, QDeadlineTimer(left));
    }
}

void TReadPortThread::CallOwner(const std::function<void()> &fn)
{
    if (!OwnerContext || QThread::currentThread() == OwnerContext->thread())
        fn();
    else
        QMetaObject::invokeMethod(OwnerContext, fn, Qt::BlockingQueuedConnection);
}

void TReadPortThread::PostOwner(const std::function<void()> &fn)
{
    if (!OwnerContext || QThread::currentThread() == OwnerContext->thread())
        fn();
    else
        QMetaObject::invokeMethod(OwnerContext, fn, Qt::QueuedConnection);
}

void TReadPortThread::SetTimeouts(const TPortTimeouts &timeouts)
{
    ActiveTimeouts = timeouts;
    if (Port)
        Port->SetTimeouts(timeouts);
}

void TReadPortThread::run()
{
    Execute();
}

void TReadPortThread::Execute()
{
    Finished.store(false);
    Log(8, u"Start TReadPortThread.Execute2"_s);
    ErrCountValue.store(0);
    ErrChainValue.store(0);
    while (!Terminated()) {
        try {
            Cycle();
        } catch (const TLinkError &e) {
            ErrorTrap(e.Message());
        } catch (const std::exception &e) {
            ErrorTrap(QString::fromUtf8(e.what()));
        }
    }
    ClosePort();
    Log(8, u"End TReadPortThread.Execute"_s);
    Finished.store(true);
}

void TReadPortThread::ErrorTrap(const QString &message)
{
    Log(2, message);
    ++ErrCountValue;
    Log(2, u"TReadPortThread.Execute: Error in Read/Write COM port Thread, errcount=%1 errchain=%2"_s.arg(ErrCount())
               .arg(ErrChain()));
    // A device that has gone away (unplugged, hung up) is closed as a close request
    // would: the user sees a disconnected reader, not a dead link. The owner knows it has
    // gone when it hears of the frames left unanswered.
    const bool gone = Port && Port->DeviceGone();
    if (gone)
        DeviceLost.store(true);
    DropQueue();
    if (gone) {
        Log(6, u"The COM port has gone: "_s + Port->ErrorText());
        ClosePort();
    }
    // What the failed attempt left on the line is drained before anything else goes out.
    DrainPending = Port != nullptr;
    // A port whose reads fail at once would otherwise spin here.
    Pause(LinkTimings.RetryPauseMs, false);
}

void TReadPortThread::Cycle()
{
    // Taken before it is carried out: a request the owner makes while the port opens
    // or closes (its procedures run meanwhile; a reconnect tick right after the close)
    // stays for the next cycle.
    const quint8 request = Request.exchange(RequestNone);
    if (request == RequestClosePort) {
        ClosePort();
        return;
    }
    if (request == RequestOpenPort) {
        OpenPort();
        return;
    }
    if (!PortOpen.load() || !Port) {
        Pause(LinkTimings.IdlePauseMs, true);
        return;
    }

    if (DrainPending)
        DrainLine(0);
    // Stray bytes: whatever arrived outside an exchange.
    if (ReadStray(u"Read some trash"_s) == StrayReadSize)
        return;
    AnswerLen = 0;

    if (BlockPending.load()) {
        const bool ok = WriteLongBuf2Addr();
        // A device that went away mid-block is told as such: the owner hears of the
        // failed block first, then of the port closing.
        const bool gone = !ok && Port && Port->DeviceGone();
        if (gone)
            DeviceLost.store(true);
        // A finished piece leaves the block time-outs in place; the stray-byte reads
        // between exchanges must not wait two seconds each (nor hold up a stop).
        if (!gone)
            SetTimeouts(TPortTimeouts::Idle());
        EndBlock(ok);
        if (gone) {
            Log(6, u"The COM port has gone: "_s + Port->ErrorText());
            ClosePort();
        }
        return;
    }
    if (!QueueBusy.load()) {
        Pause(LinkTimings.IdlePauseMs, true);
        return;
    }

    const std::optional<TCmdBuffer> head = Queue.Head();
    if (!head)
        throw TLinkError(u"Internal Error #2"_s);
    const TCmdBuffer &frame = *head;
    LogDump(7, u"Send buffer"_s, frame.Buf.constData(), int(qMin<qsizetype>(frame.Len, frame.Buf.size())));
    if (frame.Len > MaxStuffedFrameBytes || frame.Len > frame.Buf.size() || frame.Len < 0)
        throw TLinkError(u"Internal Error #3"_s);
    Owner.SetRequestContext(frame);
    const bool poll = Polling();
    const int headerWaitMs =
        poll ? qMin(LinkTimings.RestartPollMs, LinkTimings.AnswerTimeoutMs) : LinkTimings.AnswerTimeoutMs;
    // A poll's port reads wait no longer than the poll.
    SetTimeouts(TPortTimeouts::Exchange(quint32(poll ? headerWaitMs : LinkTimings.DrainReadMs)));
    QElapsedTimer sendClock;
    sendClock.start();
    int written = 0;
    if (!Port->Write(reinterpret_cast<const quint8 *>(frame.Buf.constData()), frame.Len, written))
        throw TLinkError(u"Write error #1: "_s + Port->ErrorText());
    if (written != frame.Len)
        throw TLinkError(u"Write error #2: wrote %1 of %2 bytes"_s.arg(written).arg(frame.Len));
    Log(7, u"Send buffer ok, time=%1"_s.arg(sendClock.elapsed()));

    AnswerLen = ReadFrameHeader(*Port, Answer, headerWaitMs);
    if (AnswerLen < 4) {
        if (poll && PollAgain())
            return;
        if (poll || CountError(LinkTimings.HeaderRetries, u"read header"_s))
            throw TLinkError(u"Read error timeout: read %1 of %2 bytes"_s.arg(AnswerLen).arg(4));
        // Nothing has answered on this port yet: the reader may have been still restarting
        // when it opened (a port that stays while it restarts) and missed the switch to
        // binary mode. It is sent again, so the retry reaches the reader as soon as it is back.
        if (!AnsweredSinceOpen && AnswerLen == 0)
            SendBinMode();
        DrainLine(LinkTimings.RetryPauseMs);
        return;
    }
    if (Answer[0] != FEND) {
        if (CountError(LinkTimings.HeaderRetries, u"read header"_s))
            throw TLinkError(u"Read error: no header"_s);
        DrainLine(LinkTimings.RetryPauseMs);
        return;
    }
    const int count = Answer[3] + 2;
    AnswerLen = ReadStaff(*Port, Answer + 4, count, LinkTimings.AnswerTimeoutMs);
    if (AnswerLen < count) {
        if (CountError(LinkTimings.BodyRetries, u"read body"_s))
            throw TLinkError(u"Read error timeout: read %1 of %2 bytes"_s.arg(AnswerLen).arg(count));
        DrainLine(LinkTimings.RetryPauseMs);
        return;
    }

    const int total = count + 4;
    QString result;
    const bool accepted = Owner.DecodeAnswer(Answer, total, result);
    ResultText = result;
    if (accepted) {
        AnsweredSinceOpen = true;
        CallOwner([this] { Owner.AnswerReady(); });
        ErrChainValue.store(0);
        const bool emptied = Queue.Locked([this](QList<TCmdBuffer> &frames) {
            if (!frames.isEmpty())
                frames.removeFirst();
            if (frames.isEmpty())
                QueueBusy.store(false);
            return frames.isEmpty();
        });
        if (emptied)
            CallOwner([this] { Owner.QueueEmptied(); });
        SetTimeouts(TPortTimeouts::Idle());
        Pause(LinkTimings.AnswerPauseMs, false);
        return;
    }
    if (CountError(LinkTimings.BodyRetries, u"decode packet, reason="_s + result)) {
        CallOwner([this] { Owner.AnswerReady(); });
        throw TLinkError(u"Read error #5: buffer %1 bytes ok not accepted, reason= %2"_s.arg(total).arg(result));
    }
    DrainLine(LinkTimings.RetryPauseMs);
}

int TReadPortThread::ReadStray(const QString &what)
{
    quint8 stray[StrayReadSize];
    int got = 0;
    if (!Port->Read(stray, StrayReadSize, got))
        throw TLinkError(u"Read error #0: "_s + Port->ErrorText());
    if (got > 0) {
        LogDump(6, what, stray, got);
        ++ErrCountValue;
    }
    return got;
}

void TReadPortThread::DrainLine(int pauseMs)
{
    DrainPending = false;
    // Each read waits one quiet gap at most: a read that brings nothing ends the drain
    // once the pause is over.
    SetTimeouts(TPortTimeouts::Exchange(quint32(qMax(1, LinkTimings.QuietGapMs))));
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    while (!Terminated()) {
        if (ReadStray(u"Read some trash"_s) > 0)
            quiet.restart();
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= pauseMs && quiet.elapsed() >= LinkTimings.QuietGapMs)
            break;
        // A line that never falls quiet is left to the next attempt.
        if (elapsed >= qint64(pauseMs) + LinkTimings.DrainReadMs) {
            Log(6, u"The line did not fall quiet within %1 ms"_s.arg(elapsed));
            break;
        }
    }
    SetTimeouts(TPortTimeouts::Idle());
}

bool TReadPortThread::CountError(int limit, const QString &what)
{
    const int chain = ++ErrChainValue;
    ++ErrCountValue;
    Log(8, u"Error: "_s + what + u", retry: "_s + QString::number(chain));
    if (chain > limit)
        return true;
    CallOwner([this] { Owner.ShowErrorDot(); });
    return false;
}

bool TReadPortThread::Polling() const
{
    return Following && !AnsweredSinceOpen && LinkTimings.RestartPollMs > 0;
}

bool TReadPortThread::PollAgain()
{
    if (FollowDeadline.hasExpired()) {
        Log(6, u"The restarted reader did not answer within %1 ms of the opening"_s.arg(FollowMs));
        Following = false;
        return false;
    }
    // Back from its restart the reader waits in its text mode: each poll goes after a
    // fresh "#BIN", so the first one after its return is answered. Nothing is drained for
    // long: what a reader in text mode says is read as stray bytes next time round.
    SetTimeouts(TPortTimeouts::Idle());
    SendBinMode();
    return true;
}

void TReadPortThread::DropQueue()
{
    QList<TCmdBuffer> dropped = Queue.Locked([this](QList<TCmdBuffer> &frames) {
        QList<TCmdBuffer> taken;
        taken.swap(frames);
        QueueBusy.store(false);
        return taken;
    });
    if (!dropped.isEmpty())
        CallOwner([this, &dropped] { Owner.FramesDropped(dropped); });
}

void TReadPortThread::OpenPort()
{
    const QString item = PortName();
    Log(6, u"Start opening COM port "_s + item);
    const QString device = PortNameOf(item);
    Port = PortMaker(device);
    OpenDeniedGroup.reset();
    OpenBusy.store(false);
    DeviceLost.store(false);
    if (!Port || !Port->Open(device)) {
        const QString error = Port ? Port->ErrorText() : u"no port"_s;
        if (Port)
            OpenDeniedGroup = Port->AccessDeniedGroup();
        OpenBusy.store(Port && Port->Busy());
        {
            QMutexLocker lock(&NameMutex);
            OpenErrorValue = error;
        }
        Port.reset();
        PortOpen.store(false);
        Log(6, u"The COM port :"_s + device + u"cannot be opened, err="_s + error);
        CallOwner([this] { Owner.ShowPortError(); });
        return;
    }
    {
        QMutexLocker lock(&NameMutex);
        OpenErrorValue.clear();
    }
    Log(8, u"The COM port "_s + item + u"is opened"_s);
    SetTimeouts(TPortTimeouts::Idle());
    Port->Purge();
    DrainPending = false;
    AnsweredSinceOpen = false;
    {
        QMutexLocker lock(&NameMutex);
        FollowMs = qMax(FollowMsValue, 0);
    }
    Following = FollowMs > 0;
    FollowDeadline = QDeadlineTimer(FollowMs);
    SendBinMode();
    PortOpen.store(true);
    CallOwner([this] { Owner.SetConnected(); });
    CallOwner([this] { Owner.RequestDeviceInfo(); });
}

void TReadPortThread::SendBinMode()
{
    static const quint8 binMode[] = {'#', 'B', 'I', 'N', '\r'};
    int written = 0;
    Port->Write(binMode, sizeof binMode, written);
    Pause(LinkTimings.BinModePauseMs, false);
}

void TReadPortThread::ClosePort()
{
    if (Port) {
        Port->Purge();
        Port->Close();
        Port.reset();
    }
    PortOpen.store(false);
    Log(6, u"The COM port is closed"_s);
    // Frames queued for this connection must not reach the next reader (a reset left
    // over from before a reflash would send it straight back into its disk).
    DropQueue();
    // Nor a block handed over while the port went: it is told as failed.
    if (BlockPending.load())
        EndBlock(false);
    CallOwner([this] { Owner.ClearDeviceInfo(); });
    CallOwner([this] { Owner.SetDisconnected(); });
}

void TReadPortThread::EndBlock(bool ok)
{
    BlockPieces.clear();
    BlockJudge = {};
    BlockPending.store(false);
    // The link is free before the owner hears of the end: nothing is pending once it
    // says done, and a block handed over from its handler is kept.
    CallOwner([this, ok] {
        if (ok)
            Owner.BlockDone();
        else
            Owner.BlockFailed();
    });
}

bool TReadPortThread::WriteLongBuf2Addr()
{
    quint32 done = 0;
    for (const TBlockPiece &piece : BlockPieces)
        done += piece.Length;
    Log(7, u"WriteLongBuf2Addr::Start addr=%1 len=%2"_s.arg(BlockAddr).arg(done));
    BlockRefusal.store(0);
    done = 0;
    for (const TBlockPiece &piece : BlockPieces) {
        if (Terminated()) {
            // Shutting down: the rest of a long upload would hold the window open.
            Log(7, u"WriteLongBuf2Addr::not OK"_s);
            return false;
        }
        ProgressAddr.store(piece.Address);
        ProgressCount.store(piece.Done);
        // Each piece's answer takes a round trip on the line already: the progress report
        // does not add one between the threads.
        PostOwner([this, address = piece.Address, count = piece.Done] { Owner.BlockProgress(address, count); });
        if (!WriteBuf2Addr(piece)) {
            Log(7, u"WriteLongBuf2Addr::not OK"_s);
            return false;
        }
        done = piece.Done + piece.Length;
        Pause(LinkTimings.AnswerPauseMs, false);
    }
    Log(7, u"WriteLongBuf2Addr::OK"_s);
    ProgressAddr.store(BlockAddr + done);
    ProgressCount.store(done);
    return true;
}

bool TReadPortThread::WriteBuf2Addr(const TBlockPiece &piece)
{
    // A port failure fails the piece (and so the transfer) instead of escaping to the
    // main loop, which would leave the block request pending and unreported.
    try {
        return WriteBuf2AddrOnce(piece);
    } catch (const TLinkError &e) {
        Log(2, u"WriteBuf2Addr: "_s + e.Message());
        return false;
    }
}

bool TReadPortThread::WriteBuf2AddrOnce(const TBlockPiece &piece)
{
    Log(6, u"WriteBuf2Addr::Start addr=%1 len=%2"_s.arg(piece.Address).arg(piece.Length));
    LogDump(8, u"WriteBuf2Addr::Frame"_s, piece.Frame.constData(), int(piece.Frame.size()));
    if (piece.Frame.isEmpty() || piece.Frame.size() > MaxStuffedFrameBytes)
        return false;
    const TPortTimeouts saved = ActiveTimeouts;

    SetTimeouts(TPortTimeouts::Idle());
    int strayReads = 0;
    for (int i = 0; i < LinkTimings.BlockStrayReads; ++i) {
        if (ReadStray(u"WriteBuf2Addr::Read some trash"_s) == 0)
            break;
        ++strayReads;
    }
    if (strayReads >= LinkTimings.BlockStrayLimit) {
        Log(6, u"WriteBuf2Addr::Too many trash data"_s);
        return false;
    }

    SetTimeouts(TPortTimeouts::Block(quint32(LinkTimings.BlockReadMs)));
    // The whole frame goes out in one write: the reader sees one unbroken frame.
    int written = 0;
    if (!Port->Write(reinterpret_cast<const quint8 *>(piece.Frame.constData()), int(piece.Frame.size()), written) ||
        written != piece.Frame.size()) {
        Log(7, u"WriteBuf2Addr: wrote %1 of %2 bytes"_s.arg(written).arg(piece.Frame.size()));
        return false;
    }

    QThread::yieldCurrentThread();
    quint8 answer[MaxFrameBytes];
    int n = 0;
    if (ReadPkt(*Port, answer, StrayReadSize, LinkTimings.BlockAnswerTimeoutMs, n)) {
        LogDump(8, u"WriteBuf2Addr::ReadPkt"_s, answer, n);
        const TBlockVerdict verdict = BlockJudge(answer, n);
        if (verdict.Taken) {
            Log(7, u"WriteBuf2Addr::OK"_s);
            return true;
        }
        if (verdict.Refusal != 0)
            BlockRefusal.store(verdict.Refusal);
    }
    Pause(LinkTimings.BlockFailPauseMs, false);
    SetTimeouts(saved);
    return false;
}

} // namespace tl
