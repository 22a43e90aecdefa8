#pragma once

#include <QString>
#include <QStringList>

namespace tl {

// Text every reader's port description carries; the list shows only such ports
// unless all ports are asked for.
inline constexpr char16_t ReaderPortFilter[] = u"VERTO TL";

// The list entry for a port's friendly name "description (PORT)": "PORT: description "
// (with the description's trailing blank), or empty text when the name has no
// parenthesised port: "COM" + integer, or a Unix port name such as ttyACM0 or ttyUSB1.
QString GetDeviceName(const QString &friendlyName);

// Entries for the serial ports present now, readers only unless `showAll`. With
// `withEmulators`, the in-process emulated readers (emu:<model>) are listed too.
QStringList ListComDevices(bool showAll, bool withEmulators = false);

// Entries built from a list of friendly names, as ListComDevices does (for tests and
// for platforms that report names another way).
QStringList FilterDeviceNames(const QStringList &friendlyNames, bool showAll);

// The port to open for a list entry: the text before its first ":" (an emu: name keeps
// its own colon).
QString PortNameOf(const QString &entry);

// The emulated reader models offered in demo mode.
QStringList EmulatorModels();

} // namespace tl
