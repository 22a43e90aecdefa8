#include "tlctlrun.h"

#include <QProcess>

namespace tl::test {

TRun RunProgram(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    TRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.RawOut = p.readAllStandardOutput();
    r.Out = QString::fromUtf8(r.RawOut);
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TRun Tlctl(const QStringList &args, int timeoutMs)
{
    return RunProgram(qEnvironmentVariable("TLCTL"), args, timeoutMs);
}

} // namespace tl::test
