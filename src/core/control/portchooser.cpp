#include "control/portchooser.h"

#include "lang/strings.h"
#include "link/serialport.h"
#include "log/logging.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl {

TPortChooser::TPortChooser(QObject *parent) : QObject(parent)
{
}

bool TPortChooser::HasPort() const
{
    return !Current.isEmpty() && Current != Str(TStr::PortNotSelected);
}

void TPortChooser::Refresh()
{
    RefreshPortList(ListComDevices(ShowAllPorts, DemoMode));
}

void TPortChooser::RefreshPortList(QStringList entries)
{
    const QString remembered = Current;
    // The list is shown sorted: "the first entry" is the first one the user sees.
    entries.sort();
    if (entries.isEmpty())
        entries << Str(TStr::PortNotSelected);
    if (entries != Ports) {
        Ports = entries;
        Q_EMIT PortListChanged(Ports);
    }
    // The selection stays on the same port when it is still there (a typed one always),
    // else the first.
    Current = Ports.first();
    if (remembered != Str(TStr::PortNotSelected) && Ports.contains(remembered))
        Current = remembered;
    else if (CurrentTyped && !remembered.isEmpty())
        Current = remembered;
    CurrentTyped = CurrentTyped && Current == remembered && !Ports.contains(Current);
    Q_EMIT PortSelected(Current);
}

bool TPortChooser::Select(const QString &entry)
{
    const bool changed = entry != Current;
    Current = entry;
    CurrentTyped = !entry.isEmpty() && !Ports.contains(entry);
    return changed;
}

void TPortChooser::RememberOpenedPort()
{
    OpenedPort.reset();
    const QString name = PortNameOf(Current);
    if (IsEmulatorPortName(name) || !PortInfoSource)
        return;
    if (std::optional<TPortInfo> port = PortInfoFor(PortInfoSource(), name); port && !port->SerialNumber.isEmpty())
        OpenedPort = port;
}

void TPortChooser::FollowReader()
{
    if (!OpenedPort || !PortInfoSource)
        return;
    const QString name = PortNameOf(Current);
    const QList<TPortInfo> ports = PortInfoSource();
    // Still there under its old name (or as a path that still leads somewhere): nothing to follow.
    if (PortInfoFor(ports, name) || (name.contains(u'/') && QFileInfo::exists(name)))
        return;
    const std::optional<TPortInfo> moved = FindSameAdapter(ports, *OpenedPort);
    if (!moved)
        return;
    const QString entry = PortEntryFor(*moved);
    Log(6, u"The reader on %1 came back as %2"_s.arg(name, moved->Name));
    OpenedPort = moved;
    Current = entry;
    QStringList entries = Ports;
    entries.removeAll(Str(TStr::PortNotSelected));
    if (!entries.contains(entry))
        entries << entry;
    RefreshPortList(entries);
}

} // namespace tl
