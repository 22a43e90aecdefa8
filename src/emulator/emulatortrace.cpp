/*
 * Writes trace lines to a file or standard error, with one mutex around each call so that lines
 * from different threads never mix.
 */
#include "emulatortrace.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace tl {

bool TTraceFile::Open(const QString &path, QString &error)
{
    QMutexLocker lock(&Mutex);
    if (File.isOpen())
        File.close();
    const bool ok = path == u"-"_s ? File.open(stderr, QIODevice::WriteOnly | QIODevice::Text)
                                   : (File.setFileName(path),
                                      File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    if (!ok)
        error = u"cannot write the trace to %1: %2"_s.arg(path, File.errorString());
    return ok;
}

void TTraceFile::Write(const QString &line)
{
    QMutexLocker lock(&Mutex);
    // Before the first Open, or after one that failed, lines are dropped silently.
    if (!File.isOpen())
        return;
    File.write(line.toUtf8());
    File.write("\n");
    File.flush();
}

} // namespace tl
