#pragma once

#include "manifest.h"
#include "provisioning.h"

#include "devices/portwatcher.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <map>
#include <memory>
#include <optional>

class QThread;

namespace tl::cli {

// What a station run is given: the files every reader gets, the folders whose entries
// are reader ports too, how many readers make the batch (0: no end) and the inventory.
struct TStationOptions
{
    TGlobalOptions Global;
    TWriteFiles Plan;
    QStringList WatchDirs;
    int Count = 0;
    QString LogPath;
    std::optional<TManifest> Manifest; // a profile per device id, when given
};

// The inventory's usual place, beside the configurator's other data.
QString DefaultStationLogPath();
// Makes sure the inventory takes records (giving a new one its heading); false with the
// reason in `error` (the system's, for FileErrorText).
bool PrepareStationLog(const QString &logPath, QString &error);

// A station: every reader plugged in gets the same settings and scenarios, each in a
// thread of its own, once per device, until the batch is done or it is stopped. tlctl
// station and the configurator's station window both run one; it prints nothing and
// tells everything through its signals, on the thread that made it.
class TStationRun : public QObject
{
    Q_OBJECT
public:
    explicit TStationRun(TStationOptions options, QObject *parent = nullptr);
    ~TStationRun() override;

    // Starts watching for readers; the ports there already are readers at once.
    void Start();
    // No new reader is started; the readers in progress end their write, restart and
    // read-back (stopping one half way would leave it with part of the new data).
    // Finished follows once none is left, at once when none is running.
    void Stop();
    bool Stopping() const { return IsStopping; }
    bool IsFinished() const { return Done; }

    int DoneCount() const;
    int FailedCount() const;
    int RunningCount() const { return int(Running.size()); }
    const TStationOptions &Options() const { return Opts; }

Q_SIGNALS:
    // A reader's run began on `port`; `key` names the run in the signals that follow.
    void ReaderStarted(const QString &key, const QString &port);
    void ReaderStageChanged(const QString &key, tl::cli::TReaderStage stage);
    // A run ended, with what became of its reader (already in the inventory).
    void ReaderEnded(const QString &key, const tl::cli::TReaderReport &report);
    void CountsChanged();
    // The batch of --count readers is done while others are still in progress.
    void CountReached(int inProgress);
    // The inventory did not take a record (told once): its path and the reason.
    void LogFailed(const QString &path, const QString &error);
    void Finished();

private:
    struct TRun
    {
        QString Port;
        std::unique_ptr<QThread> Thread;
        std::shared_ptr<TReaderReport> Report;
        bool Vanished = false; // its port went away while it ran (a restart, or unplugged)
        QString PlugKey;       // what a reader without a device identifier is counted by
    };

    std::map<QString, QString> PresentPorts() const;
    void Scan();
    void StartRun(const QString &key, const QString &port);
    void Ended(const QString &key);
    void Record(const QString &key, const TReaderReport &report, const QString &plugKey);
    void Finish();

    const TStationOptions Opts;
    TPortWatcher Watcher;
    bool Started = false;
    bool IsStopping = false;
    bool Done = false;
    bool LogFailedOnce = false;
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

} // namespace tl::cli

Q_DECLARE_METATYPE(tl::cli::TReaderReport)
Q_DECLARE_METATYPE(tl::cli::TReaderStage)
