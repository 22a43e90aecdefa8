#include "link/qtserialport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tl {

TQtSerialPort::TQtSerialPort() = default;

TQtSerialPort::~TQtSerialPort()
{
    Close();
}

QString TQtSerialPort::DevicePath(const QString &name)
{
    if (!name.contains(u'/'))
        return name;
    const QFileInfo file(name);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

bool TQtSerialPort::Open(const QString &name)
{
    Close();
    Gone = false;
    IsBusy = false;
    DeniedGroup.reset();
    LastError.clear();
    Port = std::make_unique<QSerialPort>();
    // A path (a pseudo-terminal, /dev/ttyUSB0, a link to one, a relative path) is taken
    // as the device it names; a bare name (COM7, ttyACM0) is found where the platform
    // keeps its ports.
    const QString device = DevicePath(name);
    Port->setPortName(device);
    if (!Port->open(QIODevice::ReadWrite)) {
        LastError = Port->errorString();
        const bool refused = Port->error() == QSerialPort::PermissionError;
        // Qt words a busy port and a forbidden one alike; the device's own mode tells
        // them apart, so the user learns the fix rather than "try again".
        const QString path = device.startsWith(u'/') ? device : QSerialPortInfo(device).systemLocation();
        QString reason;
        DeniedGroup = DeviceAccessDenied(path, &reason);
        if (DeniedGroup)
            LastError = reason;
        // Refused while this user may open it: someone holds it (Qt's lock, or the
        // device's own exclusive mode).
        IsBusy = refused && !DeniedGroup;
        if (IsBusy)
            LastError = u"the port is busy: another program has it open"_s;
        Port.reset();
        return false;
    }
#ifdef Q_OS_UNIX
    // Qt's lock goes by the name and is no obstacle to root: a lock on the open device
    // itself keeps a second connection out whatever path and user it comes by.
    if (::flock(int(Port->handle()), LOCK_EX | LOCK_NB) != 0) {
        LastError = u"the port is busy: another program has it open"_s;
        IsBusy = true;
        Port->close();
        Port.reset();
        return false;
    }
#endif
    // Only the line format is changed; flow control stays as the driver has it.
    Port->setBaudRate(QSerialPort::Baud115200);
    Port->setDataBits(QSerialPort::Data8);
    Port->setParity(QSerialPort::NoParity);
    Port->setStopBits(QSerialPort::OneStop);
    Port->clearError();
    return true;
}

void TQtSerialPort::Close()
{
    if (Port) {
        Port->close();
        Port.reset();
    }
}

bool TQtSerialPort::IsOpen() const
{
    return Port && Port->isOpen();
}

void TQtSerialPort::SetTimeouts(const TPortTimeouts &timeouts)
{
    Timeouts = timeouts;
}

bool TQtSerialPort::CheckFatal()
{
    const QSerialPort::SerialPortError err = Port->error();
    if (err == QSerialPort::NoError || err == QSerialPort::TimeoutError)
        return false;
    LastError = Port->errorString();
    if (err == QSerialPort::ResourceError || err == QSerialPort::ReadError || err == QSerialPort::WriteError ||
        err == QSerialPort::PermissionError || err == QSerialPort::DeviceNotFoundError)
        Gone = true;
    return true;
}

bool TQtSerialPort::Read(quint8 *buffer, int count, int &got)
{
    got = 0;
    if (!IsOpen()) {
        LastError = u"The port is not open"_s;
        return false;
    }
    if (count <= 0)
        return true;
    const qint64 waitMs = Timeouts.ReadWaitMs(count);
    QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    Port->clearError();
    for (;;) {
        if (Port->bytesAvailable() > 0) {
            const qint64 n = Port->read(reinterpret_cast<char *>(buffer) + got, count - got);
            if (n < 0) {
                CheckFatal();
                return false;
            }
            got += int(n);
            if (got >= count)
                return true;
        }
        if (waitMs == 0 || deadline.hasExpired()) {
            // A last look without waiting picks up what the driver holds but Qt has not read.
            if (waitMs == 0 && Port->waitForReadyRead(0) && Port->bytesAvailable() > 0)
                continue;
            if (CheckFatal())
                return false;
            return true;
        }
        if (!Port->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)))) {
            if (CheckFatal())
                return false;
        }
    }
}

bool TQtSerialPort::Write(const quint8 *bytes, int count, int &written)
{
    written = 0;
    if (!IsOpen()) {
        LastError = u"The port is not open"_s;
        return false;
    }
    if (count <= 0)
        return true;
    Port->clearError();
    const qint64 n = Port->write(reinterpret_cast<const char *>(bytes), count);
    if (n < 0) {
        CheckFatal();
        return false;
    }
    const qint64 waitMs = Timeouts.WriteWaitMs(count);
    QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    while (Port->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!Port->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), 1000)))) {
            if (CheckFatal())
                break;
        }
    }
    written = int(n - Port->bytesToWrite());
    if (Port->bytesToWrite() > 0 && Gone)
        return false;
    return true;
}

void TQtSerialPort::Purge()
{
    if (IsOpen())
        Port->clear(QSerialPort::AllDirections);
}

QString TQtSerialPort::ErrorText() const
{
    return LastError;
}

bool TQtSerialPort::DeviceGone() const
{
    return Gone;
}

std::optional<QString> TQtSerialPort::AccessDeniedGroup() const
{
    return DeniedGroup;
}

std::optional<QString> DeviceAccessDenied(const QString &path, QString *reason)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || ::access(native.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return std::nullopt;
    struct stat st = {};
    if (::stat(native.constData(), &st) != 0)
        return QString();
    QString group;
    if (const struct group *gr = ::getgrgid(st.st_gid))
        group = QString::fromLocal8Bit(gr->gr_name);
    if (reason) {
        const struct passwd *pw = ::getpwuid(st.st_uid);
        const QString owner = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
        const QString mode = QString::number(uint(st.st_mode & 07777), 8).rightJustified(4, u'0');
        *reason = u"%1 (%2: owner %3, group %4, mode %5)"_s.arg(
            qt_error_string(EACCES), path, owner, group.isEmpty() ? QString::number(st.st_gid) : group, mode);
    }
    return group;
#else
    Q_UNUSED(path);
    Q_UNUSED(reason);
    return std::nullopt;
#endif
}

} // namespace tl
