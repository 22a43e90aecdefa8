#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace tl {

// Read and write time-outs of a port, in the classic serial-driver form (all in ms).
// A read of `count` bytes returns when they have all arrived or when
// ReadTotalMultiplier * count + ReadTotalConstant ms have passed; a ReadInterval of
// MAXDWORD with both totals 0 means "return at once with what is buffered".
struct TPortTimeouts
{
    quint32 ReadInterval = 0;
    quint32 ReadTotalMultiplier = 0;
    quint32 ReadTotalConstant = 0;
    quint32 WriteTotalMultiplier = 0;
    quint32 WriteTotalConstant = 0;

    static constexpr quint32 MAXDWORD = 0xFFFFFFFFu;
    // After opening and after each good answer: reads do not wait.
    static constexpr TPortTimeouts Idle() { return {MAXDWORD, 0, 0, 5, 500}; }
    // Around a queued frame: each read waits up to one second.
    static constexpr TPortTimeouts Exchange() { return {0, 0, 1000, 5, 500}; }
    // Block writes into reader memory.
    static constexpr TPortTimeouts Block() { return {0, 0, 2000, 5, 1000}; }

    // How long a read of `count` bytes may wait: 0 = not at all, -1 = without limit.
    qint64 ReadWaitMs(int count) const;
    qint64 WriteWaitMs(int count) const;

    friend bool operator==(const TPortTimeouts &, const TPortTimeouts &) = default;
};

// The one thing the link needs of a serial line. Implementations: the real port
// (QSerialPort), the scripted fake of the tests, the in-process reader emulator.
// A port is used by one thread at a time (the worker that owns it).
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // Opens the named port exclusively at 115200 baud, 8N1. False with ErrorText() set.
    virtual bool Open(const QString &name) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetTimeouts(const TPortTimeouts &timeouts) = 0;
    // Reads up to `count` bytes as the active time-outs allow; `got` is what arrived.
    // False when the read call itself failed (not on a time-out).
    virtual bool Read(quint8 *buffer, int count, int &got) = 0;
    // Writes `count` bytes within the write time-outs; `written` is what went out.
    // False when the write call failed.
    virtual bool Write(const quint8 *bytes, int count, int &written) = 0;
    // Drops what is buffered in both directions.
    virtual void Purge() = 0;
    // Text of the last failure, as the system words it.
    virtual QString ErrorText() const = 0;
    // True once the last failure showed that the device has gone (unplugged, hung up).
    virtual bool DeviceGone() const { return false; }
    // Set after a failed Open when the device is there but this user may not open it
    // at all (on Linux: not in the group that owns it), as opposed to a busy or missing
    // port. Holds the name of the group that owns the device (empty when unknown).
    virtual std::optional<QString> AccessDeniedGroup() const { return std::nullopt; }
    // Set after a failed Open when another program (or another connection of ours) holds
    // the port, whatever path it was opened by.
    virtual bool Busy() const { return false; }
};

// Makes the port for a name: `emu:<model>` gives an in-process emulated reader when a
// factory for it is installed, anything else the real serial port.
using TPortFactory = std::unique_ptr<SerialPort> (*)(const QString &name);
void SetEmulatorPortFactory(TPortFactory factory);
std::unique_ptr<SerialPort> CreatePortFor(const QString &name);
bool IsEmulatorPortName(const QString &name);
// The port to open for a list entry: the text before its first ":" (an emu: name keeps
// its own colon; a path ends at ": ").
QString PortNameOf(const QString &entry);

} // namespace tl
