// tlctl station: a desk where every reader plugged in gets the same settings and scenarios,
// one after the other or many at once, until the batch is done.
#include "provisioning.h"
#include "stationrun.h"
#include "stopsignal.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

constexpr qint64 MaxStationCount = 1000000;

// The station on the terminal: a line per reader on stdout, the running count on the
// terminal's last line, Ctrl+C to stop.
class TStation : public QObject
{
public:
    TStation(TContext &ctx, TStationOptions options, bool json) : Ctx(ctx), Json(json), Run(std::move(options))
    {
        Terminal = ::isatty(::fileno(stderr)) != 0;
        connect(&Run, &TStationRun::ReaderEnded, this, &TStation::Print);
        connect(&Run, &TStationRun::CountsChanged, this, &TStation::ShowCount);
        connect(&Run, &TStationRun::CountReached, this, [this](int inProgress) {
            ClearCount();
            Ctx.Err << "tlctl station: " << Run.Options().Count << " done; readers in progress: " << inProgress << "\n";
            Ctx.Err.flush();
        });
        connect(&Run, &TStationRun::LogFailed, this, [this](const QString &text) {
            Ctx.Err << "tlctl station: cannot add to the inventory " << text << "\n";
            Ctx.Err.flush();
        });
        connect(&Run, &TStationRun::Finished, this, &TStation::Finish);
    }

    // Runs until --count readers are done or a signal asks it to stop; the exit code.
    int Exec()
    {
        TStopSignal stop;
        if (!stop.Watching()) {
            Ctx.Err << "tlctl station: cannot watch for Ctrl+C\n";
            return ExitFailed;
        }
        connect(&stop, &TStopSignal::Raised, this, &TStation::OnSignal);

        Ctx.Err << "tlctl station: waiting for readers (Ctrl+C ends it)\n";
        Ctx.Err.flush();
        Run.Start();
        if (!Finished)
            Loop.exec();

        return Run.FailedCount() > 0 ? ExitFailed : ExitOk;
    }

private:
    void Print(const QString &, const TReaderReport &r)
    {
        ClearCount();
        if (Ctx.Global.Verbose)
            PrintReportLog(Ctx, r);
        Ctx.Err.flush();
        if (Json)
            Ctx.Out << QJsonDocument(ReportJson(r)).toJson(QJsonDocument::Compact) << "\n";
        else
            Ctx.Out << ReportLine(r) << "\n";
        Ctx.Out.flush();
    }

    QString CountText() const
    {
        return u"%1 done, %2 failed, %3 in progress"_s.arg(Run.DoneCount())
            .arg(Run.FailedCount())
            .arg(Run.RunningCount());
    }
    // The running count stands on the terminal's last line, rewritten in place.
    void ShowCount()
    {
        if (!Terminal || Finished)
            return;
        Ctx.Err << "\r\033[K" << CountText();
        Ctx.Err.flush();
        CountShown = true;
    }
    void ClearCount()
    {
        if (!CountShown)
            return;
        Ctx.Err << "\r\033[K";
        Ctx.Err.flush();
        CountShown = false;
    }

    void OnSignal()
    {
        ClearCount();
        if (Run.Stopping() && Run.RunningCount() > 0) {
            // Asked twice: the user wants out now, whatever a reader is in the middle of.
            Ctx.Err << "tlctl station: stopped at once; readers in progress: " << Run.RunningCount()
                    << ", their writes may not have finished\n";
            Summary();
            Ctx.Out.flush();
            Ctx.Err.flush();
            std::_Exit(ExitFailed);
        }
        // Each reader in progress ends its write, restart and read-back: stopping it half
        // way would leave it with part of the new data.
        if (Run.RunningCount() > 0) {
            Ctx.Err << "tlctl station: stopping; readers in progress: " << Run.RunningCount()
                    << " (Ctrl+C again stops at once)\n";
            Ctx.Err.flush();
        }
        Run.Stop();
    }

    void Summary() { Ctx.Err << "tlctl station: " << CountText() << "\n"; }

    void Finish()
    {
        ClearCount();
        Summary();
        Ctx.Err.flush();
        Finished = true;
        Loop.quit();
    }

    TContext &Ctx;
    const bool Json;
    TStationRun Run;
    QEventLoop Loop;
    bool Terminal = false;
    bool CountShown = false;
    bool Finished = false;
};

int RunStation(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"settings"_s, u"light"_s, u"sound"_s, u"watch-dir"_s, u"count"_s, u"log"_s}, {u"json"_s});
    const char usage[] = "tlctl station --settings FILE [--light N=FILE ...] [--sound N=FILE ...] "
                         "[--watch-dir DIR ...] [--count N] [--json] [--log FILE]";
    if (BadArgs(ctx, args, usage))
        return ExitUsage;
    TWriteFiles plan;
    bool countOk = true;
    const qint64 count = args.Number(u"count"_s, 0, &countOk);
    if (!countOk || count < 0 || count > MaxStationCount) {
        ctx.Err << "tlctl station: --count takes a whole number from 0 to " << MaxStationCount << ", not "
                << args.Value(u"count"_s) << "\n";
        return ExitUsage;
    }
    if (!args.Has(u"settings"_s)) {
        ctx.Err << "tlctl: --settings FILE is missing (usage: " << usage << ")\n";
        return ExitUsage;
    }
    if (!WriteFilesFromArgs(ctx, args, u"station"_s, plan))
        return ExitUsage;
    QStringList watchDirs;
    for (const QString &dir : args.AllValues(u"watch-dir"_s)) {
        // A folder such as /dev/serial/by-id exists only while some adapter is plugged in:
        // a missing one is watched for; a file in its place is a mistake.
        if (QFileInfo info(dir); info.exists() && !info.isDir()) {
            ctx.Err << "tlctl station: --watch-dir takes a folder, not " << dir << "\n";
            return ExitUsage;
        }
        watchDirs << QDir(dir).absolutePath();
    }
    // Every file is read before any reader is touched.
    if (QString error; !CheckWriteFiles(plan, error)) {
        ctx.Err << "tlctl station: " << error << "\n";
        return ExitFailed;
    }
    const QString logPath = args.Value(u"log"_s, DefaultStationLogPath());
    // The inventory must take records before the first reader is written; it gets its
    // heading when it is new.
    if (QString error; !PrepareStationLog(logPath, error)) {
        ctx.Err << "tlctl station: cannot add to the inventory " << error << "\n";
        return ExitFailed;
    }
    TStation station(ctx, {ctx.Global, plan, watchDirs, int(count), logPath}, args.Has(u"json"_s));
    return station.Exec();
}

const TRegistrar
    registrar({u"station"_s,
               u"station --settings FILE [--light N=FILE ...] [--sound N=FILE ...] [--watch-dir DIR ...] [--count N] "
               u"[--json] [--log FILE]   every reader plugged in, once each, until stopped; one line per reader"_s,
               RunStation});

} // namespace
} // namespace tl::cli
