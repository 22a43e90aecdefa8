// tlctl station: a desk where every reader plugged in gets the same settings and scenarios,
// one after the other or many at once, until the batch is done.
#include "provisioning.h"
#include "stationrun.h"
#include "stopsignal.h"

#include "util/savefile.h"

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
            Ctx.Err << "tlctl station: "
                    << Tr(u"%1 done; readers in progress: %2"_s).arg(Run.Options().Count).arg(inProgress) << "\n";
            Ctx.Err.flush();
        });
        connect(&Run, &TStationRun::LogFailed, this, [this](const QString &path, const QString &error) {
            Ctx.Err << "tlctl station: " << Tr(u"cannot add to the inventory %1"_s).arg(FileErrorText(path, Tr(error)))
                    << "\n";
            Ctx.Err.flush();
        });
        connect(&Run, &TStationRun::Finished, this, &TStation::Finish);
    }

    // Runs until --count readers are done or a signal asks it to stop; the exit code.
    int Exec()
    {
        TStopSignal stop;
        if (!stop.Watching()) {
            Ctx.Err << "tlctl station: " << Tr(u"cannot watch for Ctrl+C"_s) << "\n";
            return ExitFailed;
        }
        connect(&stop, &TStopSignal::Raised, this, &TStation::OnSignal);

        Ctx.Err << "tlctl station: " << Tr(u"waiting for readers (Ctrl+C ends it)"_s) << "\n";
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
        return Tr(u"%1 done, %2 failed, %3 in progress"_s)
            .arg(Run.DoneCount())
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
            Ctx.Err << "tlctl station: "
                    << Tr(u"stopped at once; readers in progress: %1, their writes may not have finished"_s)
                           .arg(Run.RunningCount())
                    << "\n";
            Summary();
            Ctx.Out.flush();
            Ctx.Err.flush();
            std::_Exit(ExitFailed);
        }
        // Each reader in progress ends its write, restart and read-back: stopping it half
        // way would leave it with part of the new data.
        if (Run.RunningCount() > 0) {
            Ctx.Err << "tlctl station: "
                    << Tr(u"stopping; readers in progress: %1 (Ctrl+C again stops at once)"_s).arg(Run.RunningCount())
                    << "\n";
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
    TArgs args(argv, {u"settings"_s, u"light"_s, u"sound"_s, u"watch-dir"_s, u"count"_s, u"log"_s, u"manifest"_s},
               {u"json"_s, u"dry-run"_s, u"only-listed"_s});
    const char usage[] = "tlctl station (--settings FILE | --manifest FILE.csv [--only-listed]) [--light N=FILE ...] "
                         "[--sound N=FILE ...] [--watch-dir DIR ...] [--count N] [--dry-run] [--json] [--log FILE]";
    if (BadArgs(ctx, args, usage))
        return ExitUsage;
    TWriteFiles plan;
    bool countOk = true;
    const qint64 count = args.Number(u"count"_s, 0, &countOk);
    if (!countOk || count < 0 || count > MaxStationCount) {
        ctx.Err << "tlctl station: --count "
                << Tr(u"takes a whole number from 0 to %1, not %2"_s).arg(MaxStationCount).arg(args.Value(u"count"_s))
                << "\n";
        return ExitUsage;
    }
    plan.DryRun = args.Has(u"dry-run"_s);
    if (!args.Has(u"settings"_s) && !args.Has(u"manifest"_s)) {
        ctx.Err << "tlctl: " << Tr(u"--settings FILE is missing"_s) << " ("
                << Tr(u"usage: %1"_s).arg(QString::fromUtf8(usage)) << ")\n";
        return ExitUsage;
    }
    if (!WriteFilesFromArgs(ctx, args, u"station"_s, plan))
        return ExitUsage;
    QStringList watchDirs;
    for (const QString &dir : args.AllValues(u"watch-dir"_s)) {
        // A folder such as /dev/serial/by-id exists only while some adapter is plugged in:
        // a missing one is watched for; a file in its place is a mistake.
        if (QFileInfo info(dir); info.exists() && !info.isDir()) {
            ctx.Err << "tlctl station: " << Tr(u"--watch-dir takes a folder, not %1"_s).arg(dir) << "\n";
            return ExitUsage;
        }
        watchDirs << QDir(dir).absolutePath();
    }
    // Every file is read before any reader is touched.
    if (QString error; !CheckWriteFiles(plan, error)) {
        ctx.Err << "tlctl station: " << Tr(error) << "\n";
        return ExitFailed;
    }
    std::optional<TManifest> manifest;
    if (!ManifestFromArgs(ctx, args, u"station"_s, plan, manifest))
        return args.Has(u"manifest"_s) ? ExitFailed : ExitUsage;
    const QString logPath = args.Value(u"log"_s, DefaultStationLogPath());
    // The inventory must take records before the first reader is written; it gets its
    // heading when it is new.
    if (QString error; !PrepareStationLog(logPath, error)) {
        ctx.Err << "tlctl station: " << Tr(u"cannot add to the inventory %1"_s).arg(FileErrorText(logPath, Tr(error)))
                << "\n";
        return ExitFailed;
    }
    TStation station(ctx, {ctx.Global, plan, watchDirs, int(count), logPath, std::move(manifest)}, args.Has(u"json"_s));
    return station.Exec();
}

const TRegistrar registrar(
    {u"station"_s,
     u"station (--settings FILE | --manifest FILE.csv [--only-listed]) [--light N=FILE ...] [--sound N=FILE ...] "
     u"[--watch-dir DIR ...] [--count N] [--dry-run] [--json] [--log FILE]   every reader plugged in, once each, until stopped; one line per reader"_s,
     RunStation});

} // namespace
} // namespace tl::cli
