/*
 * Keeps log records in memory in the order they arrive, for a test to query. The mutex lets other
 * threads log while the test looks, and queries return copies, so later records do not change a
 * result already taken.
 */
#include "recordinglog.h"

namespace tl::test {

bool TRecordingLog::Write(int level, const QString &text)
{
    QMutexLocker lock(&Mutex);
    Recs.append({level, text, {}, false});
    return true;
}

bool TRecordingLog::WriteDump(int level, const QString &text, int columns, const void *block, int n)
{
    Q_UNUSED(columns);
    QMutexLocker lock(&Mutex);
    // Copies the block, so the record stays valid after the caller reuses its buffer.
    Recs.append({level, text, QByteArray(static_cast<const char *>(block), n), true});
    return true;
}

QList<TRecordingLog::TRecord> TRecordingLog::Records() const
{
    QMutexLocker lock(&Mutex);
    return Recs;
}

QStringList TRecordingLog::Texts(int level) const
{
    QMutexLocker lock(&Mutex);
    QStringList out;
    // Any negative level selects every record.
    for (const TRecord &r : Recs)
        if (level < 0 || r.Level == level)
            out << r.Text;
    return out;
}

QStringList TRecordingLog::Starting(const QString &prefix) const
{
    QMutexLocker lock(&Mutex);
    QStringList out;
    for (const TRecord &r : Recs)
        if (r.Text.startsWith(prefix))
            out << r.Text;
    return out;
}

bool TRecordingLog::Contains(const QString &text) const
{
    QMutexLocker lock(&Mutex);
    // Compares the whole text, case included; Starting is the one for prefixes.
    for (const TRecord &r : Recs)
        if (r.Text == text)
            return true;
    return false;
}

void TRecordingLog::Clear()
{
    QMutexLocker lock(&Mutex);
    Recs.clear();
}

} // namespace tl::test
