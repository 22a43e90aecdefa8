#pragma once

#include <QStringList>

namespace tl {

// What the command line asks of the configurator.
struct TStartFlags
{
    bool ServiceMode = false; // the firmware page's tab is shown from the start
    bool DebugMode = false;   // wide window with the raw command panel, no model set-up
    bool DemoMode = false;    // emulated readers are listed with the ports
};

// The first parameter is the switch: "/x" or "/X" for the service mode, "/d" or "/D"
// for the debug mode (which includes the service mode); compared exactly, others are
// ignored. "--demo" may stand anywhere and does not count as the first parameter.
// `arguments` includes the program name, as QCoreApplication::arguments() gives it.
TStartFlags ParseStartFlags(const QStringList &arguments);

} // namespace tl
