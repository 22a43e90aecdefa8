#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

namespace tl {

// Where the emulator's trace lines go: a file, or standard error for "-". Lines are
// flushed one by one so a trace read while the emulator runs is complete up to now.
// A trace grows while it runs, so it is written in place, not replaced at the end.
class TTraceFile
{
public:
    bool Open(const QString &path, QString &error);
    void Write(const QString &line);

private:
    QMutex Mutex;
    QFile File;
};

} // namespace tl
