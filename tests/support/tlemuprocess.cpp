/*
 * Sets up a quick reader emulator for tests, as options, switches or a port name, and runs tlemu
 * as a process of its own. The three setups share one restart time from FastRestartMs, so they
 * behave alike. A trace file written by the reader can be counted afterwards for the requests it
 * got. Start must return true before the port path is of use.
 */
#include "tlemuprocess.h"

#include "link/linktimings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tl::test {

namespace {

int FastRestartMs()
{
    // An interval of 1 would halve to 0, so 1 ms is the least.
    return qMax(1, TLinkTimings::FromEnvironment().ReconnectIntervalMs / 2);
}

} // namespace

TEmulatorOptions FastReaderOptions(const TEmulatorFaults &faults)
{
    TEmulatorOptions o;
    o.Pacing = false;
    o.RestartMs = FastRestartMs();
    o.Faults = faults;
    return o;
}

QStringList FastTlemuSwitches()
{
    return {u"--model"_s, u"TL-5410"_s, u"--no-pacing"_s, u"--restart-ms"_s, QString::number(FastRestartMs())};
}

QString FastEmulatorPort(const QString &model)
{
    return u"emu:%1?no-pacing&restart-ms=%2"_s.arg(model).arg(FastRestartMs());
}

int TracedRequests(const QString &trace, int command, int sub)
{
    // "TIME IN    C0 ADDR CMD COUNT SUB ..." in hex; a frame it ignored (cut short, bad CRC)
    // did nothing.
    const auto hex = [](int byte) { return u"%1"_s.arg(byte, 2, 16, QChar(u'0')).toUpper(); };
    // Command 4 becomes 04, two upper-case digits as in the trace. A sub of -1 matches any byte,
    // but that byte must be there.
    const QRegularExpression request(u"^\\S+ IN\\s+C0 [0-9A-F]{2} %1 [0-9A-F]{2} %2( |$)"_s.arg(
        hex(command), sub < 0 ? u"[0-9A-F]{2}"_s : hex(sub)));
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        n += request.match(QString::fromLatin1(line)).hasMatch() && !line.contains("ignored") ? 1 : 0;
    return n;
}

bool TTlemu::Start(const QStringList &switches)
{
    Proc.start(qEnvironmentVariable("TLEMU"), switches);
    if (!Proc.waitForStarted())
        return false;
    // The first line it prints is the port, once it serves it.
    const QDeadlineTimer deadline(10000);
    // Output may arrive in pieces, so waiting goes on until a whole line is there, the program
    // ends or 10 s pass.
    while (!Proc.canReadLine() && !deadline.hasExpired() && Proc.state() == QProcess::Running)
        Proc.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    if (!Proc.canReadLine())
        return false;
    PortPath = QString::fromLocal8Bit(Proc.readLine()).trimmed();
    return !PortPath.isEmpty();
}

void TTlemu::Stop()
{
    if (Proc.state() == QProcess::NotRunning)
        return;
    Proc.terminate();
    // After 5 s without an end it is killed, and waited for again so that Proc is no longer
    // running on return.
    if (!Proc.waitForFinished(5000)) {
        Proc.kill();
        Proc.waitForFinished();
    }
}

} // namespace tl::test
