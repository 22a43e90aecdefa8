/*
 * Runs a program to its end and gathers its exit code and both output streams; Tlctl is such a run
 * with the path taken from TLCTL.
 */
#include "tlctlrun.h"

#include <QProcess>

namespace tl::test {

TRun RunProgram(const QString &program, const QStringList &args, int timeoutMs, const QStringList &environment)
{
    QProcess p;
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the first = separates: A=b=c sets A to b=c.
        for (const QString &entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    TRun r;
    if (!p.waitForFinished(timeoutMs)) {
        // A failed start also lands here, leaving Code at -1; the second wait lets the killed
        // process end before p is destroyed.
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

TRun Tlctl(const QStringList &args, int timeoutMs, const QStringList &environment)
{
    return RunProgram(qEnvironmentVariable("TLCTL"), args, timeoutMs, environment);
}

} // namespace tl::test
