#pragma once

#include "emulatoroptions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>

namespace tl {

// One emulated TL-5xxx reader: its memory, its identity and its protocol, without any
// transport. Bytes from the host go in with the time they were written; the answer
// bytes come out with the time each one has crossed the wire, so a transport only has
// to hand them over when they are due. All times are nanoseconds of the emulator's own
// clock (NowNs), which makes the behaviour exact to test: a test may pass any times it
// likes, as long as they do not go backwards.
//
// Thread-safe: a transport and a test may use one emulator at once.
class TReaderEmulator
{
public:
    enum class TMode {
        Text,       // waits for "#BIN\r"; frames are ignored
        Binary,     // serves frames
        Restarting, // applying settings: ignores everything until it is back in text mode
        Disk,       // firmware disk mode: never answers again
        Gone,       // restarted and never came back (a fault)
    };

    static constexpr int MemorySize = 0x10000;

    explicit TReaderEmulator(TEmulatorOptions options = {});

    qint64 NowNs() const;

    // Host to reader: `bytes` put on the line at `nowNs`.
    void Receive(const QByteArray &bytes, qint64 nowNs);
    // Reader to host: up to `max` answer bytes that have crossed the wire by `nowNs`.
    QByteArray TakeArrived(qint64 nowNs, int max = MemorySize);
    // When the `count`-th byte not yet taken will have arrived; -1 when fewer are on
    // their way.
    qint64 ArrivalOf(int count) const;
    int PendingOutput() const;
    // The host purged its receive buffer: what has arrived is gone, bytes still on the
    // wire are not.
    void DropArrived(qint64 nowNs);
    // The host's port closed: nothing on its way reaches anybody.
    void DropOutput();

    // A port can be opened on the reader (false while it restarts or has left for good).
    bool Reachable(qint64 nowNs, QString &why);
    // Exclusive use by one in-process port at a time, as a serial port is.
    bool Attach();
    void Detach();
    // The reader pulled out of the computer (its open port fails, as a real one's does)
    // and plugged in again.
    void SetUnplugged(bool unplugged);
    bool Unplugged() const;

    TMode Mode(qint64 nowNs);
    QString Model() const;
    QByteArray IdentityBlock() const;
    QByteArray Memory(int address, int length) const;
    void SetMemory(int address, const QByteArray &bytes);
    TEmulatorFaults Faults() const;
    void SetFaults(const TEmulatorFaults &faults);
    void SetTrace(std::function<void(const QString &line)> trace);
    // Requests with a good CRC seen, and answers given (dropped ones included).
    int RequestCount() const;
    int AnswerCount() const;

    // Puts a line of the transport's own into the trace (a port opened or closed).
    void Note(const QString &text);

    // The line time of `bytes` bytes at 115200 baud 8N1 (10 bits each).
    static qint64 WireNs(qint64 bytes);

private:
    struct TReply
    {
        bool Send = false;
        quint8 Code = 0;
        quint8 Status = 0;
        QByteArray Payload;
        TMode After = TMode::Binary; // Restarting or Disk once the answer has gone
    };

    void Settle(qint64 t);
    void TakeByte(quint8 byte, qint64 t);
    void HandleFrame(qint64 t);
    TReply Serve(quint8 cmd, const QByteArray &data) const;
    void Emit(const QByteArray &bytes, qint64 readyNs);
    void Trace(qint64 t, const QString &what, const QString &text) const;

    TEmulatorOptions Options;
    QElapsedTimer Clock;
    mutable QMutex Mutex;

    QByteArray Mem;
    QByteArray Identity;
    TMode State = TMode::Text;
    qint64 RestartEndNs = 0;
    bool Attached = false;
    bool IsUnplugged = false;

    // Input side
    qint64 InFreeNs = 0; // when the host's line is free again
    QByteArray TextTail; // last bytes seen in text mode
    QByteArray FrameBuf; // unstuffed bytes of the frame being received; empty: none
    bool Escape = false;

    // Output side: bytes with the time each has arrived at the host
    QByteArray OutBytes;
    QList<qint64> OutTimes;
    qsizetype OutHead = 0;
    qint64 OutFreeNs = 0;

    int Requests = 0;
    int Answers = 0;
};

} // namespace tl
