// Measures the CPU the link takes while connected to an idle reader: connects (identity
// and the full settings read), then sits idle and prints the process's CPU time over the
// idle wall time.
//
//   bench_idle_cpu [PORT] [--seconds S]     PORT: emu:TL-5410 (default) or a tlemu link
#include "control/readercontroller.h"
#include "emulatorport.h"
#include "quietprompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::bench::TQuietPrompter;

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Sleep(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InstallEmulatorPorts();
    QString port = u"emu:TL-5410"_s;
    int seconds = 10;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--seconds"_s && i + 1 < args.size())
            seconds = args[++i].toInt();
        else
            port = args[i];
    }
    TQuietPrompter prompter;
    TReaderController ctl(prompter);
    ctl.SelectPort(port);
    ctl.TurnCOM();
    QElapsedTimer clock;
    clock.start();
    while (!(ctl.Connected() && ctl.StatusMode() == TReaderController::TMode::Idle) && clock.elapsed() < 30000)
        Sleep(50);
    if (ctl.StatusMode() != TReaderController::TMode::Idle) {
        std::fprintf(stderr, "the reader did not connect\n");
        return 1;
    }
    const double cpuBefore = CpuSeconds();
    clock.restart();
    Sleep(seconds * 1000);
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = double(clock.elapsed()) / 1000.0;
    std::printf("idle connected to %s: %.3f s CPU in %.1f s wall = %.2f %% of a core\n", qPrintable(port), cpu, wall,
                100.0 * cpu / wall);
    return 0;
}
