#include "stationrun.h"

#include "control/writejournal.h"
#include "devices/devlist.h"
#include "devices/portfolders.h"
#include "util/datafolder.h"
#include "util/savefile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// A port that vanishes and comes back while its reader fails is tried again, but not
// for ever: a reader that fails after every restart would otherwise be written in a loop.
constexpr int MaxAttemptsWhilePresent = 3;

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

} // namespace

QString DefaultStationLogPath()
{
    // Beside the configurator's other data, whichever of its programs writes it.
    return DataFolder() + u"/station.csv"_s;
}

bool PrepareStationLog(const QString &logPath, QString &error)
{
    const bool fresh = QFileInfo(logPath).size() == 0;
    const QByteArray heading = fresh ? CsvLine({u"time"_s, u"port"_s, u"device id"_s, u"type"_s, u"firmware"_s,
                                                u"settings file"_s, u"result"_s, u"written"_s, u"profile"_s})
                                           .toUtf8()
                                     : QByteArray();
    return AppendToFile(logPath, heading, error);
}

TStationRun::TStationRun(TStationOptions options, QObject *parent)
    : QObject(parent), Opts(std::move(options)), Watcher(PortFolders() + Opts.WatchDirs)
{
    qRegisterMetaType<TReaderReport>();
    qRegisterMetaType<TReaderStage>();
    connect(&Watcher, &TPortWatcher::PortsChanged, this, [this] {
        if (Started && !Done)
            Scan();
    });
}

TStationRun::~TStationRun()
{
    // The owner waits for Finished; should it not, no thread is left behind running.
    for (auto &[key, run] : Running)
        run.Thread->wait();
}

void TStationRun::Start()
{
    if (Started)
        return;
    Started = true;
    Scan();
}

void TStationRun::Stop()
{
    if (Done)
        return;
    IsStopping = true;
    if (Running.empty())
        Finish();
}

int TStationRun::DoneCount() const
{
    return int(std::count(LastOk.cbegin(), LastOk.cend(), true));
}

int TStationRun::FailedCount() const
{
    return int(std::count(LastOk.cbegin(), LastOk.cend(), false));
}

std::map<QString, QString> TStationRun::PresentPorts() const
{
    // The ports there are now, by key: the system's readers and every folder's entries.
    std::map<QString, QString> ports;
    for (const QString &entry : ListComDevices(false) + PortFolderEntries(Opts.WatchDirs)) {
        const QString port = PortNameOf(entry);
        ports.try_emplace(PortKey(port), port);
    }
    return ports;
}

void TStationRun::Scan()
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
        if (IsStopping || Running.count(key) || Handled.contains(key))
            continue;
        if (restarting)
            Deferred = true;
        else
            StartRun(key, port);
    }
    Q_EMIT CountsChanged();
}

void TStationRun::StartRun(const QString &key, const QString &port)
{
    ++Attempts[key];
    if (!PlugOf.contains(key))
        PlugOf.insert(key, ++Plugs);
    TRun &run = Running[key];
    run.Port = port;
    run.PlugKey = u"plug:%1"_s.arg(PlugOf.value(key));
    run.Report = std::make_shared<TReaderReport>();
    auto report = run.Report;
    const TGlobalOptions global = Opts.Global;
    // Once per device: a reader written in this run is left alone when it comes back,
    // unless its journal says a write of it did not finish since.
    // A reader without a device identifier cannot be told from another: each plug is a
    // reader of its own, and written.
    auto shouldWrite = [this](const QString &deviceId, bool lastWriteUnfinished) {
        const QMutexLocker lock(&DoneLock);
        return lastWriteUnfinished || deviceId.trimmed().isEmpty() || !DoneIds.contains(deviceId);
    };
    // Told from the reader's thread, shown on this one.
    auto stageReport = [this, key](TReaderStage stage) {
        QMetaObject::invokeMethod(
            this, [this, key, stage] { Q_EMIT ReaderStageChanged(key, stage); }, Qt::QueuedConnection);
    };
    const TManifest *manifest = Opts.Manifest ? &*Opts.Manifest : nullptr;
    run.Thread.reset(QThread::create([report, global, port, shouldWrite, stageReport, manifest, plan = Opts.Plan] {
        *report = ProvisionOne(global, port, plan, shouldWrite, manifest, stageReport);
    }));
    connect(
        run.Thread.get(), &QThread::finished, this, [this, key] { Ended(key); }, Qt::QueuedConnection);
    Q_EMIT ReaderStarted(key, port);
    run.Thread->start();
}

void TStationRun::Ended(const QString &key)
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
    Record(key, report, plugKey);

    // Came back while its run failed: the reader is tried again (the journal says what it
    // holds); otherwise the port is done with until it is unplugged. A port still away
    // is not: its reader is a new run when it comes back.
    const bool presentNow = !vanished || PresentPorts().count(key);
    const bool again = !report.Ok && vanished && presentNow && Attempts.value(key) < MaxAttemptsWhilePresent;
    if (presentNow && !again)
        Handled.insert(key);
    if (!report.PortAfter.isEmpty())
        Handled.insert(PortKey(report.PortAfter));
    if (Opts.Count > 0 && DoneCount() >= Opts.Count && !IsStopping) {
        IsStopping = true;
        if (!Running.empty())
            Q_EMIT CountReached(int(Running.size()));
    }
    if (IsStopping && Running.empty()) {
        Finish();
        return;
    }
    // The system's port list is asked again only when a port waits for this run.
    if (again || Deferred)
        Scan();
    Q_EMIT CountsChanged();
}

void TStationRun::Record(const QString &key, const TReaderReport &r, const QString &plugKey)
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
    Q_EMIT ReaderEnded(key, r);

    const QString result = !r.Ok           ? u"failed: "_s + r.Error.simplified()
                           : r.AlreadyDone ? u"already done"_s
                           : r.NotListed   ? u"not listed, left alone"_s
                           : r.DryRun      ? u"dry run"_s
                                           : u"ok"_s;
    // Local time with its offset: the inventory is read by people, and compared across zones.
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = CsvLine({now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate), r.Port,
                                  r.NoDeviceId ? DeviceIdText(r) : r.DeviceId, r.Type, r.FirmwareVersion,
                                  QFileInfo(Opts.Plan.SettingsFile).absoluteFilePath(), result,
                                  r.Written.isEmpty() ? u"nothing"_s : BlockListText(r.Written), r.Profile});
    if (QString error; !AppendToFile(Opts.LogPath, line.toUtf8(), error) && !LogFailedOnce) {
        // Told once: the readers matter more than the inventory.
        LogFailedOnce = true;
        Q_EMIT LogFailed(Opts.LogPath, error);
    }
}

void TStationRun::Finish()
{
    Done = true;
    Q_EMIT CountsChanged();
    Q_EMIT Finished();
}

} // namespace tl::cli
