#pragma once

#include "log/logging.h"

#include <QList>
#include <QMutex>
#include <QStringList>

namespace tl::test {

// A program log that keeps every record in memory; installs itself for its lifetime.
class TRecordingLog : public TLogWriter
{
public:
    struct TRecord
    {
        int Level;
        QString Text;
        QByteArray Dump; // the dumped bytes, for WriteDump records
        bool IsDump;
    };

    TRecordingLog() { SetProgramLog(this); }
    ~TRecordingLog() override { SetProgramLog(nullptr); }

    bool Write(int level, const QString &text) override;
    bool WriteDump(int level, const QString &text, int columns, const void *block, int n) override;

    QList<TRecord> Records() const;
    QStringList Texts(int level = -1) const;
    // Texts that start with `prefix` (any level).
    QStringList Starting(const QString &prefix) const;
    bool Contains(const QString &text) const;
    void Clear();

private:
    mutable QMutex Mutex;
    QList<TRecord> Recs;
};

} // namespace tl::test
