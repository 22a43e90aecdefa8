#include "devices/portwatcher.h"

#include "devices/devlist.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// Long enough for the system to finish describing a new device, short enough to show
// it well within two seconds.
constexpr int DefaultSettleMs = 300;
constexpr int PollMs = 1000;

QStringList SystemPortNames()
{
    QStringList names;
    for (const TPortInfo &info : AvailablePortInfos())
        names << info.SystemLocation + u'|' + FriendlyNameOf(info);
    names.sort();
    return names;
}

#if defined(Q_OS_WIN)
// Windows tells every top-level window when devices come and go (WM_DEVICECHANGE): where
// the program has windows, the watcher hears it from them instead of listing the ports
// every second.
class TDeviceChangeFilter : public QAbstractNativeEventFilter
{
public:
    explicit TDeviceChangeFilter(std::function<void()> changed) : Changed(std::move(changed)) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "windows_generic_MSG" && static_cast<const MSG *>(message)->message == WM_DEVICECHANGE)
            Changed();
        return false;
    }

private:
    std::function<void()> Changed;
};
#endif

} // namespace

int TPortWatcher::SettleMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TL_PORT_SETTLE_MS", &ok);
    return ok && ms >= 0 && ms <= 10000 ? ms : DefaultSettleMs;
}

TPortWatcher::~TPortWatcher()
{
    if (NativeFilter)
        QCoreApplication::instance()->removeNativeEventFilter(NativeFilter.get());
}

TPortWatcher::TPortWatcher(const QStringList &folders, QObject *parent) : QObject(parent), Folders(folders)
{
    Settle.setSingleShot(true);
    Settle.setInterval(SettleMs());
    connect(&Settle, &QTimer::timeout, this, &TPortWatcher::PortsChanged);
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, &TPortWatcher::Changed);
#ifdef Q_OS_LINUX
    // Device nodes are made and removed in /dev as readers come and go.
    const bool systemWatched = Watcher.addPath(u"/dev"_s);
#elif defined(Q_OS_WIN)
    bool systemWatched = false;
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->inherits("QGuiApplication")) {
        NativeFilter = std::make_unique<TDeviceChangeFilter>([this] { Settle.start(); });
        app->installNativeEventFilter(NativeFilter.get());
        systemWatched = true;
    }
#else
    const bool systemWatched = false;
#endif
    WatchFolders();
    if (!systemWatched) {
        LastSystemPorts = SystemPortNames();
        PollTimer.setInterval(PollMs);
        connect(&PollTimer, &QTimer::timeout, this, &TPortWatcher::Poll);
        PollTimer.start();
    }
}

void TPortWatcher::WatchFolders()
{
    // A folder such as /dev/serial/by-id exists only while some adapter is plugged in:
    // it is watched from when it appears (a change of /dev brings it).
    const QStringList watched = Watcher.directories();
    for (const QString &folder : std::as_const(Folders)) {
        const QString path = QDir(folder).absolutePath();
        if (!watched.contains(path) && QFileInfo(path).isDir())
            Watcher.addPath(path);
    }
}

void TPortWatcher::Changed()
{
    WatchFolders();
    Settle.start();
}

void TPortWatcher::Poll()
{
    QStringList now = SystemPortNames();
    if (now != LastSystemPorts) {
        LastSystemPorts = std::move(now);
        Settle.start();
    }
}

} // namespace tl
