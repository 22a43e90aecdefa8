// tlctl station: a desk where every reader plugged in gets the same settings and scenarios,
// one after the other or many at once, until the batch is done.
#include "optionprint.h"
#include "provisioning.h"
#include "stopsignal.h"

#include "control/writejournal.h"
#include "devices/devlist.h"
#include "devices/portfolders.h"
#include "devices/portwatcher.h"
#include "link/serialport.h"
#include "util/datafolder.h"
#include "util/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// A port that vanishes and comes back while its reader fails is tried again, but not
// for ever: a reader that fails after every restart would otherwise be written in a loop.
constexpr int MaxAttemptsWhilePresent = 3;
constexpr qint64 MaxStationCount = 1000000;

QString DefaultLogPath()
{
    // Beside the configurator's other data, whichever of its programs writes it.
    return DataFolder() + u"/station.csv"_s;
}

// One CSV field: quoted when it holds a separator, a quote, a line end or edge blanks.
QString CsvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r') &&
        text.trimmed() == text)
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << CsvField(f);
    return quoted.join(u',') + u"\r\n"_s;
}

// The same device behind two names (/dev/ttyACM0 and its /dev/serial/by-id link) is one
// reader: ports are told apart by what they lead to.
QString PortKey(const QString &port)
{
    const QString path = port.contains(u'/') ? port : u"/dev/"_s + port;
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? port : real;
}

// Each reader's run has threads of its own, and the C library keeps what they freed for
// later in arenas of their own: handed back once a run has ended, a desk that runs all
// day stays near the size it had after its first readers.
void HandBackFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

class TStation : public QObject
{
public:
    TStation(TContext &ctx, TWriteFiles plan, QStringList watchDirs, int count, bool json, QString logPath)
        : Ctx(ctx), Plan(std::move(plan)), WatchDirs(std::move(watchDirs)), Count(count), Json(json),
          LogPath(std::move(logPath)), Watcher(PortFolders() + WatchDirs)
    {
        Terminal = ::isatty(::fileno(stderr)) != 0;
        connect(&Watcher, &TPortWatcher::PortsChanged, this, &TStation::Scan);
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
        Scan();
        if (!Finished)
            Loop.exec();

        return ExitCode();
    }

private:
    struct TRun
    {
        QString Port;
        std::unique_ptr<QThread> Thread;
        std::shared_ptr<TReaderReport> Report;
        bool Vanished = false; // its port went away while it ran (a restart, or unplugged)
        QString PlugKey;       // what a reader without a device identifier is counted by
    };

    // The ports there are now, by key: the system's readers and every folder's entries.
    std::map<QString, QString> PresentPorts() const
    {
        std::map<QString, QString> ports;
        for (const QString &entry : ListComDevices(false) + PortFolderEntries(WatchDirs)) {
            const QString port = PortNameOf(entry);
            ports.try_emplace(PortKey(port), port);
        }
        return ports;
    }

    void Scan()
    {
        const std::map<QString, QString> present = PresentPorts();
        // A port that is gone is a new reader when it comes back.
        for (auto it = Handled.begin(); it != Handled.end();)
            it = present.count(*it) ? std::next(it) : Handled.erase(it);
        for (auto it = Attempts.begin(); it != Attempts.end();)
            it = present.count(it.key()) ? std::next(it) : Attempts.erase(it);
        for (auto it = PlugOf.begin(); it != PlugOf.end();)
            it = present.count(it.key()) || Running.count(it.key()) ? std::next(it) : PlugOf.erase(it);
        bool restarting = false;
        for (auto &[key, run] : Running) {
            if (!present.count(key))
                run.Vanished = true;
            restarting = restarting || run.Vanished;
        }
        // A port that appears while a reader is away restarting may be that reader back under
        // a new name, which its own run follows: it waits until those runs have ended.
        Deferred = false;
        for (const auto &[key, port] : present) {
            if (Stopping || Running.count(key) || Handled.contains(key))
                continue;
            if (restarting)
                Deferred = true;
            else
                Start(key, port);
        }
        ShowCount();
    }

    void Start(const QString &key, const QString &port)
    {
        ++Attempts[key];
        if (!PlugOf.contains(key))
            PlugOf.insert(key, ++Plugs);
        TRun &run = Running[key];
        run.Port = port;
        run.PlugKey = u"plug:%1"_s.arg(PlugOf.value(key));
        run.Report = std::make_shared<TReaderReport>();
        auto report = run.Report;
        const TGlobalOptions global = Ctx.Global;
        // Once per device: a reader written in this run is left alone when it comes back,
        // unless its journal says a write of it did not finish since.
        // A reader without a device identifier cannot be told from another: each plug is a
        // reader of its own, and written.
        auto shouldWrite = [this](const QString &deviceId, bool lastWriteUnfinished) {
            const QMutexLocker lock(&DoneLock);
            return lastWriteUnfinished || deviceId.trimmed().isEmpty() || !DoneIds.contains(deviceId);
        };
        run.Thread.reset(QThread::create([report, global, port, shouldWrite, plan = Plan] {
            *report = ProvisionOne(global, port, plan, shouldWrite);
        }));
        connect(run.Thread.get(), &QThread::finished, this, [this, key] { Ended(key); });
        run.Thread->start();
    }

    void Ended(const QString &key)
    {
        auto found = Running.find(key);
        if (found == Running.end())
            return;
        found->second.Thread->wait();
        const TReaderReport report = *found->second.Report;
        const bool vanished = found->second.Vanished;
        const QString plugKey = found->second.PlugKey;
        Running.erase(found);
        HandBackFreedMemory();
        Record(report, plugKey);

        // Came back while its run failed: the reader is tried again (the journal says what it
        // holds); otherwise the port is done with until it is unplugged. A port still away
        // is not: its reader is a new run when it comes back.
        const bool presentNow = !vanished || PresentPorts().count(key);
        const bool again = !report.Ok && vanished && presentNow && Attempts.value(key) < MaxAttemptsWhilePresent;
        if (presentNow && !again)
            Handled.insert(key);
        if (!report.PortAfter.isEmpty())
            Handled.insert(PortKey(report.PortAfter));
        if (Count > 0 && DoneCount() >= Count && !Stopping) {
            Stopping = true;
            if (!Running.empty()) {
                ClearCount();
                Ctx.Err << "tlctl station: " << Tr(u"%1 done; readers in progress: %2"_s).arg(Count).arg(Running.size())
                        << "\n";
                Ctx.Err.flush();
            }
        }
        if (Stopping && Running.empty()) {
            Finish();
            return;
        }
        // The system's port list is asked again only when a port waits for this run.
        if (again || Deferred)
            Scan();
        ShowCount();
    }

    void Record(const TReaderReport &r, const QString &plugKey)
    {
        if (r.NoDeviceId) {
            // Counted once per plug: its tries while it stays plugged in are one reader.
            LastOk.insert(plugKey, r.Ok);
            LastOk.remove(u"port:"_s + r.Port);
        } else if (!r.DeviceId.isEmpty()) {
            if (r.Ok) {
                const QMutexLocker lock(&DoneLock);
                DoneIds.insert(r.DeviceId);
            }
            LastOk.insert(r.DeviceId, r.Ok);
            LastOk.remove(u"port:"_s + r.Port);
        } else if (!r.Ok) {
            // Not even identified: remembered by its port until a reader there tells who it is.
            LastOk.insert(u"port:"_s + r.Port, false);
        }
        ClearCount();
        if (Ctx.Global.Verbose)
            PrintReportLog(Ctx, r);
        Ctx.Err.flush();
        if (Json)
            Ctx.Out << QJsonDocument(ReportJson(r)).toJson(QJsonDocument::Compact) << "\n";
        else
            Ctx.Out << ReportLine(r) << "\n";
        Ctx.Out.flush();

        const QString result = !r.Ok           ? u"failed: "_s + r.Error.simplified()
                               : r.AlreadyDone ? u"already done"_s
                                               : u"ok"_s;
        // Local time with its offset: the inventory is read by people, and compared across zones.
        const QDateTime now = QDateTime::currentDateTime();
        const QString line = CsvLine({now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate), r.Port,
                                      r.NoDeviceId ? DeviceIdText(r) : r.DeviceId, r.Type, r.FirmwareVersion,
                                      QFileInfo(Plan.SettingsFile).absoluteFilePath(), result,
                                      r.Written.isEmpty() ? u"nothing"_s : BlockListText(r.Written)});
        if (QString error; !AppendToFile(LogPath, line.toUtf8(), error) && !LogFailed) {
            // Told once: the readers matter more than the inventory.
            LogFailed = true;
            Ctx.Err << "tlctl station: "
                    << Tr(u"cannot add to the inventory %1"_s).arg(FileErrorText(LogPath, Tr(error))) << "\n";
            Ctx.Err.flush();
        }
    }

    int DoneCount() const { return int(std::count(LastOk.cbegin(), LastOk.cend(), true)); }
    int FailedCount() const { return int(std::count(LastOk.cbegin(), LastOk.cend(), false)); }
    int ExitCode() const { return FailedCount() > 0 ? ExitFailed : ExitOk; }

    QString CountText() const
    {
        return Tr(u"%1 done, %2 failed, %3 in progress"_s).arg(DoneCount()).arg(FailedCount()).arg(Running.size());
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
        if (Stopping && !Running.empty()) {
            // Asked twice: the user wants out now, whatever a reader is in the middle of.
            Ctx.Err << "tlctl station: "
                    << Tr(u"stopped at once; readers in progress: %1, their writes may not have finished"_s)
                           .arg(Running.size())
                    << "\n";
            Summary();
            Ctx.Out.flush();
            Ctx.Err.flush();
            std::_Exit(ExitFailed);
        }
        Stopping = true;
        if (Running.empty()) {
            Finish();
            return;
        }
        // Each reader in progress ends its write, restart and read-back: stopping it half
        // way would leave it with part of the new data.
        Ctx.Err << "tlctl station: "
                << Tr(u"stopping; readers in progress: %1 (Ctrl+C again stops at once)"_s).arg(Running.size()) << "\n";
        Ctx.Err.flush();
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
    const TWriteFiles Plan;
    const QStringList WatchDirs;
    const int Count;
    const bool Json;
    const QString LogPath;
    TPortWatcher Watcher;
    QEventLoop Loop;
    bool Terminal = false;
    bool CountShown = false;
    bool Stopping = false;
    bool Finished = false;
    bool LogFailed = false;
    bool Deferred = false;           // a port appeared while a reader was away restarting
    std::map<QString, TRun> Running; // by port key
    QSet<QString> Handled;           // ports present whose reader has had its run
    QHash<QString, int> Attempts;    // runs per port while it stays present
    QHash<QString, int> PlugOf;      // each present port's plug, numbered from 1
    int Plugs = 0;
    QHash<QString, bool> LastOk; // each reader's last outcome, by device id (or plug)
    QMutex DoneLock;             // DoneIds is read from the readers' threads
    QSet<QString> DoneIds;       // readers written well in this run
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
        ctx.Err << "tlctl station: --count "
                << Tr(u"takes a whole number from 0 to %1, not %2"_s).arg(MaxStationCount).arg(args.Value(u"count"_s))
                << "\n";
        return ExitUsage;
    }
    if (!args.Has(u"settings"_s)) {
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
    const QString logPath = args.Value(u"log"_s, DefaultLogPath());
    // The inventory must take records before the first reader is written; it gets its
    // heading when it is new.
    {
        QString error;
        const bool fresh = QFileInfo(logPath).size() == 0;
        const QByteArray heading = fresh ? CsvLine({u"time"_s, u"port"_s, u"device id"_s, u"type"_s, u"firmware"_s,
                                                    u"settings file"_s, u"result"_s, u"written"_s})
                                               .toUtf8()
                                         : QByteArray();
        if (!AppendToFile(logPath, heading, error)) {
            ctx.Err << "tlctl station: "
                    << Tr(u"cannot add to the inventory %1"_s).arg(FileErrorText(logPath, Tr(error))) << "\n";
            return ExitFailed;
        }
    }
    TStation station(ctx, plan, watchDirs, int(count), args.Has(u"json"_s), logPath);
    return station.Exec();
}

const TRegistrar
    registrar({u"station"_s,
               u"station --settings FILE [--light N=FILE ...] [--sound N=FILE ...] [--watch-dir DIR ...] [--count N] "
               u"[--json] [--log FILE]   every reader plugged in, once each, until stopped; one line per reader"_s,
               RunStation});

} // namespace
} // namespace tl::cli
