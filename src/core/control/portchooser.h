#pragma once

#include "devices/devlist.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace tl {

// The port list and its selection: entries "port: description ", or the single
// "не выбран". Remembers the adapter a connection was opened on, so a reader that comes
// back from a restart under another port name is followed there.
class TPortChooser : public QObject
{
    Q_OBJECT
public:
    explicit TPortChooser(QObject *parent = nullptr);

    bool ShowAllPorts = false; // every serial port, not only the readers
    bool DemoMode = false;     // emulated readers (emu:<model>) are listed too
    // Lists the serial ports with what identifies each adapter (tests put their own here).
    std::function<QList<TPortInfo>()> PortInfoSource = AvailablePortInfos;

    const QStringList &Items() const { return Ports; }
    QString Selected() const { return Current; }
    // Something to open is selected.
    bool HasPort() const;
    // Lists the ports afresh, keeping the selected one when it is still there.
    void Refresh();
    void RefreshPortList(QStringList entries);
    // Selects an entry; one that is not in the list was typed (a path, a port name,
    // emu:<model>?options) and stays selected when the list is refreshed. True when the
    // selection changed.
    bool Select(const QString &entry);

    // Ports changed while a connection held the list: it is refreshed when that ends.
    bool Stale = false;
    // After a connection opened: remembers the adapter of the selected port.
    void RememberOpenedPort();
    // Before a reconnect attempt: when the selected port has gone, selects the port of the
    // same adapter, if there is one.
    void FollowReader();

Q_SIGNALS:
    void PortListChanged(const QStringList &entries);
    void PortSelected(const QString &entry);

private:
    QStringList Ports;
    QString Current;
    bool CurrentTyped = false;           // Current was typed, not picked from the list
    std::optional<TPortInfo> OpenedPort; // the adapter of the port opened, when it has an identity
};

} // namespace tl
