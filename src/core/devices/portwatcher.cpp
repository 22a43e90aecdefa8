#include "devices/portwatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// Long enough for the system to finish describing a new device, short enough to show
// it well within two seconds.
constexpr int SettleMs = 300;
constexpr int PollMs = 1000;

QStringList SystemPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation() + u'|' + info.description();
    names.sort();
    return names;
}

} // namespace

TPortWatcher::TPortWatcher(const QStringList &folders, QObject *parent) : QObject(parent), Folders(folders)
{
    Settle.setSingleShot(true);
    Settle.setInterval(SettleMs);
    connect(&Settle, &QTimer::timeout, this, &TPortWatcher::PortsChanged);
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, &TPortWatcher::Changed);
#ifdef Q_OS_LINUX
    // Device nodes are made and removed in /dev as readers come and go.
    const bool systemWatched = Watcher.addPath(u"/dev"_s);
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
