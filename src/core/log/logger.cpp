#include "log/logger.h"

#include "util/datafolder.h"
#include "util/hextext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// Clears the system's last error before a file call, so that what is there after a
// failure is that failure's.
void ClearSystemError()
{
    errno = 0;
#if defined(Q_OS_WIN)
    ::SetLastError(0);
#endif
}

// The system's code for a file call that failed: errno, or on Windows (where QFile calls
// the Win32 API and leaves errno alone) the thread's last error; Qt's own code when the
// system left none.
int SystemErrorOf(const QFileDevice &file)
{
#if defined(Q_OS_WIN)
    if (const DWORD code = ::GetLastError())
        return int(code);
#endif
    return errno ? errno : int(file.error());
}

// A formatted record longer than this is written as an empty line.
constexpr int MaxRecordChars = 4093;

// The writing thread's small system number (what a process viewer shows), not the
// opaque pthread handle, so that the record's five hex columns usually suffice.
quint64 CurrentThreadId()
{
#if defined(Q_OS_LINUX)
    static thread_local const quint64 id = quint64(::gettid());
    return id;
#else
    return quint64(quintptr(QThread::currentThreadId()));
#endif
}

// The value as an integer; a value that is not one gives the default and, when asked,
// is replaced by it so the user sees what is in force.
int ReadRegInt(QSettings &settings, const QString &name, int fallback, bool writeBack)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int result = value.toString().trimmed().toInt(&ok);
    if (ok)
        return result;
    if (writeBack)
        settings.setValue(name, fallback);
    return fallback;
}

// The record line without its CR LF: empty when it would be too long.
QByteArray FormatRecord(int level, const QString &text, const QDateTime &when, quint64 threadId)
{
    const QDate d = when.date();
    const QTime t = when.time();
    char head[96];
    const int headLen =
        std::snprintf(head, sizeof head, "%02d.%02d.%02d %02d:%02d:%02d.%03d %1d %5llx  ", d.year(), d.month(), d.day(),
                      t.hour(), t.minute(), t.second(), t.msec(), level, static_cast<unsigned long long>(threadId));
    if (headLen < 0 || headLen + text.size() > MaxRecordChars)
        return QByteArray();
    QByteArray line;
    line.reserve(headLen + text.size() * 3 + 2);
    line.append(head, headLen);
    line.append(text.toUtf8());
    // A record is one line whatever its text holds.
    for (qsizetype i = headLen; i < line.size(); ++i) {
        if (line[i] == '\r' || line[i] == '\n')
            line[i] = ' ';
    }
    return line;
}

// One dump row of the 16 bytes from `offset`; positions past `n` are shown empty.
QByteArray DumpRow(const uchar *bytes, int offset, int n, int columns)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray row;
    row.reserve(96);
    if (columns & 1) {
        row.append("     ");
        row.append(IntToHex(quint64(offset), 4).toLatin1());
        row.append(' ');
    }
    if (columns & 2) {
        for (int i = 0; i < 16; ++i) {
            row.append(' ');
            if (offset + i < n) {
                const uchar b = bytes[offset + i];
                row.append(digits[b >> 4]);
                row.append(digits[b & 15]);
            } else {
                row.append("--");
            }
        }
    }
    if (columns & 4) {
        row.append("  ");
        for (int i = 0; i < 16; ++i) {
            if (offset + i >= n) {
                row.append(' ');
                continue;
            }
            // The file is UTF-8 text: control bytes and bytes that are not ASCII by
            // themselves show as dots, so every row stays one valid line.
            const uchar b = bytes[offset + i];
            row.append(b < 32 || b >= 0x7F ? '.' : char(b));
        }
    }
    row.append("\r\n");
    return row;
}

// Renames, replacing an existing target. False when it could not (source missing too).
bool RenameReplacing(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            ec);
    return !ec;
}

// Local time now. QDateTime::currentDateTime() looks up the time zone on every call,
// which costs more than writing the record; the offset from UTC only changes on whole
// minutes, so each thread asks for it once a minute.
QDateTime LocalNow()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    thread_local qint64 cachedMinute = std::numeric_limits<qint64>::min();
    thread_local int offset = 0;
    const qint64 minute = ms / 60000;
    if (minute != cachedMinute) {
        offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        cachedMinute = minute;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}

void SyncToDisk(QFile &file)
{
    file.flush();
#if defined(Q_OS_WIN)
    ::_commit(file.handle());
#elif defined(Q_OS_LINUX)
    ::fdatasync(file.handle());
#else
    ::fsync(file.handle());
#endif
}

} // namespace

QString LogDirectory()
{
    const QString dir = qEnvironmentVariable("TLCONF_LOG_DIR");
    if (!dir.isEmpty())
        return dir;
#if defined(Q_OS_WIN)
    // Beside the program where the user may write there (the portable zip); a program
    // installed under Program Files logs into the user's own data folder.
    if (InstalledForAllUsers())
        return DataFolder();
#endif
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

TLogger::TLogger(const QString &fileName, int mode, int levelCap, TLogClock clock) : Clock(std::move(clock))
{
    const QString name = QFileInfo(fileName).fileName();
    Path = QDir(LogDirectory()).filePath(name);

    {
        QSettings settings(u"ZVB"_s, u"Logging"_s);
        SetMaxLevel = ReadRegInt(settings, u"MaxLevel"_s, 0, true);
        ReadRegInt(settings, u"Mode"_s, 5, false); // read for its place in the order; the argument wins
        SetLimRecs = ReadRegInt(settings, u"LimRecs"_s, 100000, true);
        SetLimTime = ReadRegInt(settings, u"LimTime"_s, 4320, true);
        SetMaxFiles = ReadRegInt(settings, u"MaxFiles"_s, 1, true);
        SetRotate = ReadRegInt(settings, u"Rotate"_s, 1, true) != 0;

        // The global values may only lower the level; a finer one must be asked for
        // by this log's own group.
        SetMaxLevel = qMin(SetMaxLevel, levelCap);
        SetMode = mode;

        // QSettings keeps no empty groups, so there is nothing to create here for a
        // missing group (LogNoKeyCreation) until the user fills it.
        settings.beginGroup(name);
        SetMaxLevel = ReadRegInt(settings, u"MaxLevel"_s, SetMaxLevel, false);
        SetMode = ReadRegInt(settings, u"Mode"_s, SetMode, false);
        SetLimRecs = ReadRegInt(settings, u"LimRecs"_s, SetLimRecs, false);
        SetLimTime = ReadRegInt(settings, u"LimTime"_s, SetLimTime, false);
        SetMaxFiles = ReadRegInt(settings, u"MaxFiles"_s, SetMaxFiles, false);
        SetRotate = ReadRegInt(settings, u"Rotate"_s, SetRotate ? 1 : 0, false) != 0;
        settings.endGroup();
    }

    OpenTime = Now();
    RecordCount = 0;
    if (!DeferredOpen())
        Open();
}

TLogger::~TLogger()
{
    QMutexLocker lock(&Lock);
    if (Opened) {
        if (Wants(1))
            WriteRecord(1, u"---------- Стоп ["_s + Path + u']', Now(), CurrentThreadId());
        if (!Buffered())
            SyncToDisk(File);
    }
    Close();
}

QDateTime TLogger::Now() const
{
    return Clock ? Clock() : LocalNow();
}

bool TLogger::IsOpen() const
{
    QMutexLocker lock(&Lock);
    return Opened;
}

int TLogger::LastError() const
{
    QMutexLocker lock(&Lock);
    return LastErr;
}

QString TLogger::LastErrorText() const
{
    QMutexLocker lock(&Lock);
    return LastErrText;
}

bool TLogger::Open()
{
    QMutexLocker lock(&Lock);
    OpenTime = Now();
    RecordCount = 0;
    if (File.isOpen())
        File.close();
    Opened = false;

    // Unbuffered: every record reaches the system in the one write call that carries it,
    // and other processes may read and append to the file meanwhile.
    QIODevice::OpenMode how = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (TruncateOnOpen)
        how |= QIODevice::Truncate;
    else if (ExistingOnly())
        how |= QIODevice::Append | QIODevice::ExistingOnly;
    else
        how |= QIODevice::Append;
    File.setFileName(Path);
    ClearSystemError();
    if (!File.open(how)) {
        LastErr = SystemErrorOf(File);
        LastErrText = File.errorString();
        return false;
    }
    Opened = true;

    if (!StartWritten || TruncateOnOpen) {
        // Written straight, not through Write: with close after record that would shut
        // the file under the record that caused this open.
        if (Wants(1)) {
            WriteRecord(1,
                        u"---------- Старт [%1], уровень %2, режим %3, ротация %4 %5 %6 %7"_s.arg(Path)
                            .arg(SetMaxLevel)
                            .arg(SetMode)
                            .arg(SetRotate ? 1 : 0)
                            .arg(SetMaxFiles)
                            .arg(SetLimRecs)
                            .arg(SetLimTime),
                        Now(), CurrentThreadId());
            if (!Buffered())
                SyncToDisk(File);
        }
        StartWritten = true;
        TruncateOnOpen = false;
    }
    return Opened;
}

void TLogger::Close()
{
    QMutexLocker lock(&Lock);
    if (File.isOpen())
        File.close();
    Opened = false;
}

bool TLogger::WriteRaw(const QByteArray &bytes)
{
    ClearSystemError();
    if (File.write(bytes) == bytes.size())
        return true;
    LastErr = SystemErrorOf(File);
    LastErrText = File.errorString();
    return false;
}

bool TLogger::WriteRecord(int level, const QString &text, const QDateTime &when, quint64 threadId)
{
    QByteArray line = FormatRecord(level, text, when, threadId);
    line.append("\r\n");
    if (!WriteRaw(line))
        return false;
    ++RecordCount;
    return true;
}

void TLogger::AfterRecord()
{
    if (Opened && !Buffered())
        SyncToDisk(File);
    if (CloseAfterRecord())
        Close();
}

bool TLogger::Write(int level, const QString &text)
{
    if (level > SetMaxLevel)
        return true;
    // Taken before the lock: records of two threads may come out slightly out of order.
    const QDateTime when = Now();
    const quint64 threadId = CurrentThreadId();

    QMutexLocker lock(&Lock);
    CheckRotation();
    if (!Opened && !Open())
        return false;
    const bool ok = WriteRecord(level, text, when, threadId);
    AfterRecord();
    return ok;
}

bool TLogger::WriteDump(int level, const QString &text, int columns, const void *block, int n)
{
    if (level > SetMaxLevel)
        return true;
    const QDateTime when = Now();
    const quint64 threadId = CurrentThreadId();
    const auto *bytes = static_cast<const uchar *>(block);
    if (!bytes || n < 0)
        n = 0;

    QMutexLocker lock(&Lock);
    CheckRotation();
    if (!Opened && !Open())
        return false;
    bool ok = WriteRecord(level, text, when, threadId);
    for (int offset = 0; ok && offset < n; offset += 16)
        ok = WriteRaw(DumpRow(bytes, offset, n, columns));
    // The rows count as one record besides the text, written in full or not.
    ++RecordCount;
    AfterRecord();
    return ok;
}

void TLogger::CheckRotation()
{
    QMutexLocker lock(&Lock);
    if (!SetRotate)
        return;
    bool due = SetLimRecs > 0 && RecordCount >= SetLimRecs;
    if (!due && SetLimTime > 0)
        due = double(OpenTime.msecsTo(Now())) / 60000.0 > double(SetLimTime);
    if (due)
        RotateFiles();
}

void TLogger::RotateFiles()
{
    QMutexLocker lock(&Lock);
    for (int k = SetMaxFiles - 1; k >= 0; --k)
        RenameReplacing(Path + QString::number(k), Path + QString::number(k + 1));
    Close();
    // Start a new file only when the old one is safely aside. When the rename fails
    // the file stays and is appended to, never emptied; when there is no file there is
    // nothing to rotate, and the usual open rules decide whether one is created.
    TruncateOnOpen = RenameReplacing(Path, Path + u'0');
    Open();
    if (CloseAfterRecord())
        Close();
}

} // namespace tl
