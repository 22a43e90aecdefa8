// How soon a reader that restarts slowly after a settings write is followed, on a port
// that stays open while it restarts (a pseudo-terminal, some USB adapters): the write
// goes to a paced in-process emulated reader with the program's own link timings, and
// the reader's trace gives, on its own clock, when it was back from its restart, when it
// answered its identity and when the read-back's first request reached it.
//
//   bench_restart_follow [--runs N] [RESTART_MS...]   (default: 5 runs of 3000 ms)
#include "benchwait.h"
#include "control/readercontroller.h"
#include "emulatorport.h"
#include "quietprompter.h"
#include "readeremulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::bench::TQuietPrompter;

namespace {

const QString PortName = u"emu:TL-5410"_s;

using bench::Wait;

// The reader's trace lines: "SECONDS WHAT TEXT" on the reader's clock.
class TTrace
{
public:
    void Add(const QString &line)
    {
        QMutexLocker lock(&Mutex);
        Lines << line;
    }
    QStringList Take()
    {
        QMutexLocker lock(&Mutex);
        return std::exchange(Lines, {});
    }

private:
    QMutex Mutex;
    QStringList Lines;
};

struct TRun
{
    bool Ok = false;
    double Identified = 0; // s from the reader being back to its identity answer
    double ReadBack = 0;   // s from the reader being back to the read-back's first request
    int Opens = 0;         // port openings after the write
};

double Seconds(const QString &line)
{
    return line.section(u' ', 0, 0).toDouble();
}

// Command and sub-command of a traced request ("... IN    C0 02 04 02 06 ..." is "04 06").
QString Request(const QString &line)
{
    const QStringList bytes = line.section(u"IN"_s, 1).simplified().split(u' ');
    return bytes.size() > 4 ? bytes[2] + u' ' + bytes[4] : QString();
}

TRun WriteAndFollow(int restartMs)
{
    TRun run;
    ForgetEmulators();
    TTrace trace;
    TEmulatorOptions options;
    options.RestartMs = restartMs;
    options.PortStays = true;
    auto reader = std::make_shared<TReaderEmulator>(options);
    reader->SetTrace([&trace](const QString &line) { trace.Add(line); });
    RegisterEmulator(PortName, reader);

    TQuietPrompter prompter;
    TReaderController ctl(prompter);
    int readEnds = 0;
    QObject::connect(&ctl, &TReaderController::FlowEnded, &ctl, [&](int flowEnd, bool, const QString &) {
        if (flowEnd == FlowReadEnd)
            ++readEnds;
    });
    ctl.SelectPort(PortName);
    ctl.TurnCOM();
    if (!Wait([&] { return readEnds == 1 && ctl.Outstanding() == 0; }, 30000)) {
        std::fprintf(stderr, "the first read did not end\n");
        return run;
    }
    trace.Take();
    ctl.WriteSettingsAndScens();
    if (!Wait([&] { return readEnds == 2 && ctl.Outstanding() == 0; }, 60000)) {
        std::fprintf(stderr, "the read-back did not end\n");
        return run;
    }
    ctl.TurnCOM();
    Wait([&] { return !ctl.Connected(); }, 5000);

    double back = -1, identityAsked = -1, identified = -1, readBack = -1;
    for (const QString &line : trace.Take()) {
        if (line.endsWith(u"port opened"_s))
            ++run.Opens;
        if (line.contains(u"restarted, waiting for #BIN"_s)) {
            back = Seconds(line);
        } else if (back >= 0 && identityAsked < 0 && line.contains(u" IN "_s) && Request(line) == u"04 06"_s &&
                   !line.contains(u"ignored"_s)) {
            identityAsked = Seconds(line);
        } else if (identityAsked >= 0 && identified < 0 && line.contains(u" OUT "_s)) {
            identified = Seconds(line);
        } else if (identified >= 0 && readBack < 0 && line.contains(u" IN "_s)) {
            readBack = Seconds(line);
        }
    }
    if (back < 0 || readBack < 0) {
        std::fprintf(stderr, "the trace shows no restart and read-back\n");
        return run;
    }
    run.Ok = true;
    run.Identified = identified - back;
    run.ReadBack = readBack - back;
    return run;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // The write journal and the snapshots go to a folder of the bench's own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    int runs = 5;
    QList<int> restarts;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--runs"_s && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            restarts << args[i].toInt();
    }
    if (restarts.isEmpty())
        restarts << 3000;
    InstallEmulatorPorts();
    const TLinkTimings timings = TLinkTimings::FromEnvironment();
    std::printf("port stays while the reader restarts; answer time-out %d ms, reconnect every %d ms x %d\n",
                timings.AnswerTimeoutMs, timings.ReconnectIntervalMs, timings.ReconnectAttempts);
    for (const int restartMs : restarts) {
        QList<double> identified, readBack;
        int opens = 0;
        for (int r = 0; r < runs; ++r) {
            const TRun run = WriteAndFollow(restartMs);
            if (!run.Ok)
                return 1;
            identified << run.Identified;
            readBack << run.ReadBack;
            opens = qMax(opens, run.Opens);
        }
        std::printf("restart %5d ms: back -> identity answered %6.3f s (max %6.3f), back -> read-back starts %6.3f s "
                    "(max %6.3f), median of %d; at most %d opening(s)\n",
                    restartMs, Median(identified), *std::max_element(identified.begin(), identified.end()),
                    Median(readBack), *std::max_element(readBack.begin(), readBack.end()), runs, opens);
    }
    return 0;
}
