/*
 * Plays a serial line from memory. Scripted bytes wait in Scheduled, move to Readable once their
 * delay has passed, and are handed out by Read. No timer runs in the background: chunks move only
 * while a Read is polling. One mutex guards the script, the buffers and the flags, so a test
 * thread can change them while a worker is inside Read.
 */
#include "fakeport.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace tl::test {

TFakePort::TFakePort()
{
    Clock.start();
}

void TFakePort::Deliver(const QByteArray &bytes, int delayMs)
{
    QMutexLocker lock(&Mutex);
    // With nothing waiting, the delay counts from now. Otherwise it starts when the chunk before
    // is released: delays of 10 and 20 ms queued together come out at 10 and 30 ms.
    if (Scheduled.isEmpty())
        LastReleaseMs = Clock.elapsed();
    Scheduled.append({bytes, delayMs});
}

void TFakePort::ReplyOnWrite(const QByteArray &bytes, int delayMs)
{
    QMutexLocker lock(&Mutex);
    Replies.append({bytes, delayMs});
}

void TFakePort::FailReads(bool fail, bool deviceGone)
{
    QMutexLocker lock(&Mutex);
    ReadsFail = fail;
    Gone = fail && deviceGone;
}

void TFakePort::FailWrites(bool fail)
{
    QMutexLocker lock(&Mutex);
    WritesFail = fail;
}

void TFakePort::FailOpen(bool fail)
{
    QMutexLocker lock(&Mutex);
    OpenFails = fail;
    // Forgets the group of an earlier DenyOpen, so a plain failure does not report denied access.
    DeniedGroup.reset();
}

void TFakePort::DenyOpen(const QString &group)
{
    QMutexLocker lock(&Mutex);
    OpenFails = true;
    DeniedGroup = group;
}

std::optional<QString> TFakePort::AccessDeniedGroup() const
{
    QMutexLocker lock(&Mutex);
    return OpenFails ? DeniedGroup : std::nullopt;
}

QByteArray TFakePort::Written() const
{
    QMutexLocker lock(&Mutex);
    return WrittenBytes;
}

void TFakePort::ClearWritten()
{
    QMutexLocker lock(&Mutex);
    WrittenBytes.clear();
}

int TFakePort::PendingBytes() const
{
    QMutexLocker lock(&Mutex);
    // Replies still waiting for a write are not counted.
    int n = int(Readable.size());
    for (const TChunk &c : Scheduled)
        n += int(c.Bytes.size());
    return n;
}

TPortTimeouts TFakePort::CurrentTimeouts() const
{
    QMutexLocker lock(&Mutex);
    return Timeouts;
}

int TFakePort::OpenCount() const
{
    QMutexLocker lock(&Mutex);
    return Opens;
}

int TFakePort::PurgeCount() const
{
    QMutexLocker lock(&Mutex);
    return Purges;
}

bool TFakePort::Open(const QString &name)
{
    Q_UNUSED(name);
    QMutexLocker lock(&Mutex);
    if (OpenFails)
        return false;
    Opened = true;
    ++Opens;
    return true;
}

void TFakePort::Close()
{
    QMutexLocker lock(&Mutex);
    Opened = false;
}

bool TFakePort::IsOpen() const
{
    QMutexLocker lock(&Mutex);
    return Opened;
}

void TFakePort::SetTimeouts(const TPortTimeouts &timeouts)
{
    QMutexLocker lock(&Mutex);
    Timeouts = timeouts;
}

void TFakePort::ReleaseDue()
{
    const qint64 now = Clock.elapsed();
    while (!Scheduled.isEmpty() && now - LastReleaseMs >= Scheduled.first().DelayMs) {
        // Steps by the delay, not to the present, so a late poll does not stretch the schedule:
        // with delays of 10 and 20 ms, a first poll at 35 ms releases both.
        LastReleaseMs += Scheduled.first().DelayMs;
        Readable += Scheduled.takeFirst().Bytes;
    }
    if (Scheduled.isEmpty())
        LastReleaseMs = now;
}

bool TFakePort::Read(quint8 *buffer, int count, int &got)
{
    got = 0;
    QElapsedTimer waited;
    waited.start();
    qint64 waitMs;
    {
        QMutexLocker lock(&Mutex);
        if (ReadsFail || !Opened)
            return false;
        // Fixed once per read; timeouts set later apply to the next one.
        waitMs = Timeouts.ReadWaitMs(count);
    }
    for (;;) {
        {
            // Locked anew on each pass and released before the sleep, so the test can deliver
            // bytes or fail the read meanwhile.
            QMutexLocker lock(&Mutex);
            if (ReadsFail)
                return false;
            ReleaseDue();
            const int n = qMin(count - got, int(Readable.size()));
            memcpy(buffer + got, Readable.constData(), size_t(n));
            Readable.remove(0, n);
            got += n;
        }
        // Running out of time is still success, with `got` below `count`. A wait of 0 makes one
        // pass; a negative one has no time limit.
        if (got >= count || waitMs == 0 || (waitMs > 0 && waited.elapsed() >= waitMs))
            return true;
        QThread::usleep(200);
    }
}

bool TFakePort::Write(const quint8 *bytes, int count, int &written)
{
    QMutexLocker lock(&Mutex);
    written = 0;
    if (WritesFail || !Opened)
        return false;
    WrittenBytes.append(reinterpret_cast<const char *>(bytes), count);
    written = count;
    // Each successful write releases one reply, the oldest; a failed write leaves them queued.
    if (!Replies.isEmpty()) {
        if (Scheduled.isEmpty())
            LastReleaseMs = Clock.elapsed();
        Scheduled.append(Replies.takeFirst());
    }
    return true;
}

void TFakePort::Purge()
{
    QMutexLocker lock(&Mutex);
    ++Purges;
    // Scheduled chunks stay and still become readable later.
    Readable.clear();
}

QString TFakePort::ErrorText() const
{
    QMutexLocker lock(&Mutex);
    return ReadsFail || WritesFail ? u"Scripted failure"_s : QString();
}

bool TFakePort::DeviceGone() const
{
    QMutexLocker lock(&Mutex);
    return Gone;
}

} // namespace tl::test
