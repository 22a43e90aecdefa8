#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QAbstractNativeEventFilter;

namespace tl {

// Tells when serial ports may have come or gone: readers plugged in or out, links
// appearing in or leaving the port folders (TLCONF_PORT_DIRS). Where the system's device
// folder can be watched (Linux: /dev), or the system tells the program's windows (Windows),
// the watcher sleeps until then; elsewhere it compares the system's port list once a second.
class TPortWatcher : public QObject
{
    Q_OBJECT
public:
    // `folders`: the port folders to watch besides the system's ports.
    explicit TPortWatcher(const QStringList &folders, QObject *parent = nullptr);
    ~TPortWatcher() override;

    // How long after a change PortsChanged comes: 300 ms, or the milliseconds in
    // TL_PORT_SETTLE_MS (0 to 10000) where a program is told to take less, as the tests
    // are, whose links each appear at once.
    static int SettleMs();

Q_SIGNALS:
    // Emitted a moment after a change, once for a burst of them (a device node is made,
    // then its links and permissions).
    void PortsChanged();

private:
    void Changed();
    void WatchFolders();
    void Poll();

    QStringList Folders;
    QFileSystemWatcher Watcher;
    QTimer Settle;
    QTimer PollTimer;
    QStringList LastSystemPorts;
    std::unique_ptr<QAbstractNativeEventFilter> NativeFilter; // Windows, in a program with windows
};

} // namespace tl
