#pragma once

#include "emulatoroptions.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tl::test {

// A TL-5410 that answers without the wire time of its bytes and is back from a restart
// in half a reconnect interval of the link's timings (TL_LINK_TIMINGS), before the first
// attempt to reconnect, as a real reader is: what every test wants that is not about
// pacing or restart times.
TEmulatorOptions FastReaderOptions(const TEmulatorFaults &faults = {});
// The same as tlemu's switches; switches given after them win.
QStringList FastTlemuSwitches();
// The same as a port name the program's own emulator opens ("emu:TL-5410?no-pacing&...").
QString FastEmulatorPort(const QString &model = QStringLiteral("TL-5410"));

// The requests with this command, and this sub-command unless it is -1, that the reader
// got, counted in the trace it wrote (--trace): the proof of what was sent to it.
int TracedRequests(const QString &trace, int command, int sub = -1);

// tlemu, the reader emulator program, serving a pseudo-terminal; stopped when it goes.
class TTlemu
{
public:
    TTlemu() = default;
    TTlemu(const TTlemu &) = delete;
    TTlemu &operator=(const TTlemu &) = delete;
    ~TTlemu() { Stop(); }

    // Starts tlemu (found through the TLEMU variable that CTest sets) with these switches;
    // true once it has printed the path of the port it serves.
    bool Start(const QStringList &switches);
    // The port's path, as tlemu printed it.
    const QString &Port() const { return PortPath; }
    QProcess &Process() { return Proc; }
    // Asks it to end and waits for it; kills it if it does not.
    void Stop();

private:
    QProcess Proc;
    QString PortPath;
};

} // namespace tl::test
