// tlemu: a TL-5xxx reader emulator on a pseudo-terminal.
#include "emulatoroptions.h"
#include "emulatortrace.h"
#include "log/programlog.h"
#include "ptyserver.h"
#include "readeremulator.h"

#include <QCoreApplication>
#include <QTextStream>

#include <atomic>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

#if defined(Q_OS_UNIX)
// Set by the signal handler and handed to Serve, which runs until it turns true. It is atomic
// because a signal can arrive at any moment, in the middle of whatever the program is doing.
std::atomic<bool> stopRequested{false};

// The handler stores the flag and nothing more, since stream output, allocation and Qt calls are
// not allowed inside a signal handler. The clean-up waits until Serve has returned in main.
extern "C" void OnStopSignal(int)
{
    stopRequested.store(true);
}
#endif

void PrintHelp(QTextStream &out)
{
    out << "usage: tlemu [--model M] [--link PATH] [--trace FILE] [fault switches]\n\n"
           "Serves an emulated reader on a pseudo-terminal until SIGINT or SIGTERM. The first\n"
           "line on stdout is the path of the port to open.\n\n"
           "  --link PATH                  make PATH a symbolic link to the port (removed at exit)\n"
           "  --trace FILE                 write every frame in and out to FILE (- for stderr)\n"
           "  --comeback-link PATH         at the first restart, remove the --link and come back as PATH\n"
        << EmulatorOptionsHelp();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TProgramLog programLog;
    QTextStream out(stdout);
    QTextStream err(stderr);

    TEmulatorOptions options;
    QString linkPath;
    QString tracePath;
    QString comebackLink;
    // The three names added here are handled in main itself; the other known switches go on to
    // ApplyEmulatorOption. A new switch of main's own has to be added both here and in the chain
    // of names below.
    const QStringList valueOptions = EmulatorValueOptions() << u"link"_s << u"trace"_s << u"comeback-link"_s;
    const QStringList flagOptions = EmulatorFlagOptions();
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"-h"_s || a == u"--help"_s) {
            PrintHelp(out);
            return 0;
        }
        if (!a.startsWith(u"--"_s)) {
            err << "tlemu: unexpected argument " << a << " (tlemu --help lists the switches)\n";
            return 2;
        }
        QString name = a.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(u'=');
        // Takes both spellings: "--link=/tmp/r" splits into link and /tmp/r, while "--link /tmp/r"
        // takes the next word. A "=" in first place does not split, so "--=x" stays the name "=x"
        // and is refused as unknown.
        if (eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        } else if (valueOptions.contains(name)) {
            if (i + 1 >= args.size()) {
                err << "tlemu: " << a << " needs a value\n";
                return 2;
            }
            // The index moves past the value too, so the loop does not read it again as a switch
            // of its own.
            value = args[++i];
        }
        if (!valueOptions.contains(name) && !flagOptions.contains(name)) {
            err << "tlemu: unknown switch " << a << " (tlemu --help lists them)\n";
            return 2;
        }
        QString error;
        if (name == u"link"_s)
            linkPath = value;
        else if (name == u"trace"_s)
            tracePath = value;
        else if (name == u"comeback-link"_s)
            comebackLink = value;
        else if (!ApplyEmulatorOption(options, name, value, error)) {
            err << "tlemu: " << error << "\n";
            return 2;
        }
    }

#if defined(Q_OS_UNIX)
    QString error;
    auto trace = std::make_shared<TTraceFile>();
    if (!tracePath.isEmpty()) {
        if (!trace->Open(tracePath, error)) {
            err << "tlemu: " << error << "\n";
            return 1;
        }
        // The lambda keeps its own shared reference, so the trace file lives as long as any copy
        // of the callback. It must be set before the emulator is built, because the emulator
        // receives the options in its constructor.
        options.Trace = [trace](const QString &line) { trace->Write(line); };
    }
    auto reader = std::make_shared<TReaderEmulator>(options);
    TPtyServer server(reader);
    // The link is tried only after the port has started, and only when --link was given. Both
    // steps report through the same error text.
    if (!server.Start(error) || (!linkPath.isEmpty() && !server.MakeLink(linkPath, error))) {
        err << "tlemu: " << error << "\n";
        return 1;
    }
    if (!comebackLink.isEmpty())
        server.MoveLinkAtRestart(comebackLink);
    out << server.SlavePath() << "\n";
    // Serve blocks from here on, so without the flush a script waiting for the port path could
    // wait forever on a buffered line. The line comes after the link is made, so a caller who has
    // read it can already use the link.
    out.flush();

    // The empty braces zero the whole structure, sa_flags included. SA_RESTART is therefore off,
    // and a blocking system call interrupted by the signal can return early.
    struct sigaction sa
    {
    };
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a pipe whose reader has gone then gives an error instead of ending the process,
    // which would skip RemoveLink.
    signal(SIGPIPE, SIG_IGN);

    server.Serve(stopRequested);
    server.RemoveLink();
    return 0;
#else
    err << "tlemu: pseudo-terminals need Linux or macOS; use the port name emu:" << options.Model
        << " in tlconf and tlctl instead\n";
    return 1;
#endif
}
