#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tl {

// Text every reader's port description carries; the list shows only such ports
// unless all ports are asked for.
inline constexpr char16_t ReaderPortFilter[] = u"VERTO TL";

// The list entry for a port's friendly name "description (PORT)": "PORT: description "
// (with the description's trailing blank), or empty text when the name has no
// parenthesised port: "COM" + integer, or a Unix port name such as ttyACM0 or ttyUSB1.
QString GetDeviceName(const QString &friendlyName);

// Entries for the serial ports present now, readers only unless `showAll`, and for the
// ports in the port folders (TLCONF_PORT_DIRS, always listed). With
// `withEmulators`, the in-process emulated readers (emu:<model>) are listed too.
QStringList ListComDevices(bool showAll, bool withEmulators = false);

// Entries built from a list of friendly names, as ListComDevices does (for tests and
// for platforms that report names another way).
QStringList FilterDeviceNames(const QStringList &friendlyNames, bool showAll);

// A serial port as the system lists it, with what identifies a USB adapter apart from
// the name it got this time: its serial number and vendor and product ids. Built-in
// ports and pseudo-terminals have none of these.
struct TPortInfo
{
    QString Name;           // ttyACM0, COM7
    QString SystemLocation; // /dev/ttyACM0, \\.\COM7
    QString Description;
    QString SerialNumber;
    quint16 VendorId = 0;
    quint16 ProductId = 0;
    // The name the system shows for the port, "description (PORT)", where it has one of
    // its own (Windows); elsewhere it is made from the description and the name.
    QString FriendlyName = {};
};

// The serial ports present now (devices/systemports_*.cpp: Qt's serial module, or the
// Setup API and the registry on Windows).
QList<TPortInfo> AvailablePortInfos();
// Fills the vendor and product ids and the serial number of `port` from a Windows device
// instance id: USB\VID_0483&PID_5740\204F3A6B5431, or FTDIBUS\VID_0403+PID_6001+A5012345A\0000
// as FTDI's driver writes it. A number the system made up for an adapter without a serial
// number of its own (it holds "&") is not taken for one.
void ReadAdapterIds(const QString &instanceId, TPortInfo &port);
// The port's friendly name, "description (PORT)", as the port list entry is made from.
QString FriendlyNameOf(const TPortInfo &port);
// The port of `ports` that a client opens as `name`: its name, its system location, or a
// path (a symbolic link, too) that leads to it.
std::optional<TPortInfo> PortInfoFor(const QList<TPortInfo> &ports, const QString &name);
// The port of `ports` that is the same USB adapter as `known`, under whatever name; only
// an adapter with a serial number can be told apart from its twins.
std::optional<TPortInfo> FindSameAdapter(const QList<TPortInfo> &ports, const TPortInfo &known);
// The port list entry for a port (as ListComDevices makes it), or its name when it has
// no description the list could show.
QString PortEntryFor(const TPortInfo &port);

// The emulated reader models offered in demo mode.
QStringList EmulatorModels();

} // namespace tl
