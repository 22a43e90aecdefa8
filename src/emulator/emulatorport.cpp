#include "emulatorport.h"

#include <QHash>
#include <QMutex>

#include <cstring>
#include <limits>
#include <thread>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The readers of this run, by port name. A reader outlives the ports that talk to it,
// as a real one outlives the configurator's connections.
struct TRegistry
{
    QMutex Mutex;
    QHash<QString, std::shared_ptr<TReaderEmulator>> Readers;
};

TRegistry &Registry()
{
    static TRegistry registry;
    return registry;
}

constexpr qint64 NsPerMs = 1000000;
// Longest single sleep while a read waits, so a long time-out still notices bytes
// promptly should the reader be fed from elsewhere.
constexpr qint64 MaxSleepNs = 10 * NsPerMs;

std::unique_ptr<SerialPort> MakeEmulatorPort(const QString &name)
{
    Q_UNUSED(name);
    return std::make_unique<TEmulatorPort>();
}

} // namespace

void InstallEmulatorPorts()
{
    SetEmulatorPortFactory(&MakeEmulatorPort);
}

std::shared_ptr<TReaderEmulator> EmulatorFor(const QString &portName, QString &error)
{
    TRegistry &r = Registry();
    QMutexLocker lock(&r.Mutex);
    if (auto found = r.Readers.value(portName))
        return found;
    TEmulatorOptions options;
    if (!ParseEmulatorPortName(portName, options, error))
        return nullptr;
    auto reader = std::make_shared<TReaderEmulator>(std::move(options));
    r.Readers.insert(portName, reader);
    return reader;
}

void RegisterEmulator(const QString &portName, std::shared_ptr<TReaderEmulator> reader)
{
    TRegistry &r = Registry();
    QMutexLocker lock(&r.Mutex);
    r.Readers.insert(portName, std::move(reader));
}

void ForgetEmulators()
{
    TRegistry &r = Registry();
    QMutexLocker lock(&r.Mutex);
    r.Readers.clear();
}

TEmulatorPort::TEmulatorPort(std::shared_ptr<TReaderEmulator> reader) : Fixed(std::move(reader)), Emu(Fixed)
{
}

TEmulatorPort::~TEmulatorPort()
{
    Close();
}

bool TEmulatorPort::Open(const QString &name)
{
    Close();
    LastError.clear();
    std::shared_ptr<TReaderEmulator> reader = Fixed;
    if (!reader) {
        reader = EmulatorFor(name, LastError);
        if (!reader)
            return false;
    }
    // A restarting reader or one in disk mode has left the bus, as a real one leaves USB.
    if (!reader->Reachable(reader->NowNs(), LastError))
        return false;
    if (!reader->Attach()) {
        LastError = u"the port is already open elsewhere"_s;
        return false;
    }
    Emu = reader;
    Opened = true;
    Emu->Note(u"port opened"_s);
    Timeouts = TPortTimeouts::Idle();
    return true;
}

void TEmulatorPort::Close()
{
    if (!Opened)
        return;
    Opened = false;
    Emu->DropOutput();
    Emu->Detach();
}

bool TEmulatorPort::IsOpen() const
{
    return Opened;
}

void TEmulatorPort::SetTimeouts(const TPortTimeouts &timeouts)
{
    Timeouts = timeouts;
}

bool TEmulatorPort::Read(quint8 *buffer, int count, int &got)
{
    got = 0;
    if (!Opened) {
        LastError = u"The port is not open"_s;
        return false;
    }
    if (DeviceGone()) {
        LastError = u"The device has been unplugged"_s;
        return false;
    }
    if (count <= 0)
        return true;
    const qint64 waitMs = Timeouts.ReadWaitMs(count);
    const qint64 start = Emu->NowNs();
    const qint64 deadline = waitMs < 0 ? std::numeric_limits<qint64>::max() : start + waitMs * NsPerMs;
    for (;;) {
        const qint64 now = Emu->NowNs();
        const QByteArray arrived = Emu->TakeArrived(now, count - got);
        memcpy(buffer + got, arrived.constData(), size_t(arrived.size()));
        got += int(arrived.size());
        if (got >= count || now >= deadline)
            return true;
        // Sleep until the last byte wanted is due, or the time-out ends the read.
        const qint64 due = Emu->ArrivalOf(count - got);
        const qint64 wake = qMin(due >= 0 ? due : deadline, deadline);
        std::this_thread::sleep_for(std::chrono::nanoseconds(qBound<qint64>(0, wake - now, MaxSleepNs)));
    }
}

bool TEmulatorPort::Write(const quint8 *bytes, int count, int &written)
{
    written = 0;
    if (!Opened) {
        LastError = u"The port is not open"_s;
        return false;
    }
    if (DeviceGone()) {
        LastError = u"The device has been unplugged"_s;
        return false;
    }
    if (count <= 0)
        return true;
    // The driver takes the bytes at once; the reader sees them as they cross the wire.
    Emu->Receive(QByteArray(reinterpret_cast<const char *>(bytes), count), Emu->NowNs());
    written = count;
    return true;
}

void TEmulatorPort::Purge()
{
    if (Opened)
        Emu->DropArrived(Emu->NowNs());
}

QString TEmulatorPort::ErrorText() const
{
    return LastError;
}

bool TEmulatorPort::DeviceGone() const
{
    return Opened && Emu->Unplugged();
}

} // namespace tl
