// What a record costs when its level is above MaxLevel (dropped), next to one that is
// written. Prints nanoseconds per call; run it from any directory.
#include "log/logger.h"
#include "log/logging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Passes the call's index to f and averages over the whole loop, so loop overhead is part of each
// figure; the empty loop row shows how much to subtract. calls must not be 0.
template <typename F> double NsPerCall(int calls, F &&f)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        f(i);
    return double(timer.nsecsElapsed()) / calls;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Both folders are declared ahead of the loggers and so outlive them. The redirection has to
    // come before the first QSettings or TLogger is made, so that the bench works on its own
    // settings and log folder.
    QTemporaryDir settingsDir;
    QTemporaryDir logDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    qputenv("TLCONF_LOG_DIR", logDir.path().toUtf8());

    // Dropped calls are run a hundred times as often as written ones, since each is so short.
    constexpr int Dropped = 20'000'000;
    constexpr int Written = 200'000;
    // Being volatile, it forces a real load and store on each pass, so the compiler cannot remove
    // the empty loop. The other rows do the same work, which keeps them comparable.
    volatile int sink = 0;
    const QByteArray bytes(16, 'x');

    std::printf("calls: %d dropped, %d written\n", Dropped, Written);
    const double empty = NsPerCall(Dropped, [&](int i) { sink = sink + i; });
    std::printf("empty loop                        %8.2f ns/call\n", empty);
    // Runs before the first SetProgramLog call; the row also includes the cost of making the text
    // argument.
    std::printf("Log(9, text), no program log      %8.2f ns/call\n", NsPerCall(Dropped, [&](int i) {
                    sink = sink + i;
                    Log(9, u"byte read"_s);
                }));
    {
        TLogger log(u"Pultset.log"_s, 5, 0); // no settings: MaxLevel 0
        SetProgramLog(&log);
        std::printf("Log(9, text), level dropped       %8.2f ns/call\n", NsPerCall(Dropped, [&](int i) {
                        sink = sink + i;
                        Log(9, u"byte read"_s);
                    }));
        std::printf("LogDump(7, ...), level dropped    %8.2f ns/call\n", NsPerCall(Dropped, [&](int i) {
                        sink = sink + i;
                        LogDump(7, u"frame"_s, bytes.constData(), 16);
                    }));
        // Times the level check alone, with no text or dump arguments. Adding the result to sink
        // keeps it in use.
        std::printf("LogWants(9)                       %8.2f ns/call\n",
                    NsPerCall(Dropped, [&](int i) { sink = sink + i + LogWants(9); }));
        // The log is a local of this block, so the global pointer is cleared before it is
        // destroyed.
        SetProgramLog(nullptr);
    }
    {
        // MaxLevel 9 lets both the level 9 and level 7 records through. The block ends before the
        // next logger is made, so the QSettings destructor has stored the values by then.
        QSettings s(u"ZVB"_s, u"Logging"_s);
        s.setValue(u"Pultset.log/MaxLevel"_s, 9);
        s.setValue(u"Pultset.log/Mode"_s, 0);
        s.setValue(u"Pultset.log/LimRecs"_s, 0);
    }
    {
        // Built with the same arguments as the first logger; only the stored settings differ.
        TLogger log(u"Pultset.log"_s, 5, 0);
        SetProgramLog(&log);
        std::printf("Log(9, text), written             %8.2f ns/call\n", NsPerCall(Written, [&](int i) {
                        sink = sink + i;
                        Log(9, u"byte read"_s);
                    }));
        std::printf("LogDump(7, 16 bytes), written     %8.2f ns/call\n", NsPerCall(Written, [&](int i) {
                        sink = sink + i;
                        LogDump(7, u"frame"_s, bytes.constData(), 16);
                    }));
        SetProgramLog(nullptr);
    }
    return 0;
}
