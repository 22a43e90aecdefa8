#pragma once

#include <QString>
#include <QStringList>

namespace tl {

// The environment variable naming folders whose entries are reader ports too, the way
// /dev/serial/by-id holds a stable link for every USB adapter. Folders are separated by ':'.
inline constexpr char PortDirsVariable[] = "TLCONF_PORT_DIRS";

// The folders TLCONF_PORT_DIRS names, in its order, empty parts left out.
QStringList PortFolders();

// Port list entries for the device nodes in `folders` and the links that lead to one:
// each entry is the path alone, which is both what is opened and what the user recognises
// (a /dev/serial/by-id name). Entries whose link leads nowhere (the reader has gone) and
// entries that are not device nodes are left out.
QStringList PortFolderEntries(const QStringList &folders);

} // namespace tl
