#pragma once

#include <QString>

namespace tl {

// The configurator's own data folder, shared by its programs: the write journal, the
// station inventory, and the user's language file live there. On Linux
// ~/.local/share/ZVB/tlconf, on Windows %LOCALAPPDATA%\ZVB\tlconf.
QString DataFolder();

// Whether the program runs from where it was installed for every user (Program Files on
// Windows, /usr on Linux), where the user may not write beside it.
bool InstalledForAllUsers();

} // namespace tl
