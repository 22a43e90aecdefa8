// tlctl: the configurator's core on the command line.
#include "cli.h"
#include "emulatorport.h"
#include "lang/lngtext.h"
#include "lang/textlanguage.h"
#include "log/programlog.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace Qt::StringLiterals;
using namespace tl::cli;
using tl::TTextLanguage;

namespace {

// Takes the stream from its caller, because help that was asked for goes to stdout and help shown
// for a missing command goes to stderr. The command list comes from Commands(), so it follows that
// table by itself; the option texts are written by hand and have to be kept in step with the
// parsing in main.
void PrintHelp(QTextStream &out)
{
    out << "usage: tlctl [--port NAME] [--timeout SECONDS] [--no-journal] [--no-snapshot] [--lang FILE] [-v] COMMAND "
           "[ARGS]\n\n"
           "  --port NAME      a serial port (ttyACM0, COM7, /dev/pts/3) or emu:<model>\n"
           "  --timeout S      give up on the reader after S seconds of silence (0.1 to 86400)\n"
           "  --no-journal     write even when the write journal cannot be saved\n"
           "  --no-snapshot    write even when the snapshot of the reader cannot be saved\n"
           "  --lang FILE      texts from this language file (else Russian when LC_ALL, LC_MESSAGES\n"
           "                   or LANG, the first one set, names ru; English otherwise)\n"
           "  -v               print the traffic\n\n"
           "Commands:\n";
    // Sorted in a local list, so the order Commands() gives does not show in the help.
    QList<TCommand> commands = Commands();
    std::sort(commands.begin(), commands.end(), [](const TCommand &a, const TCommand &b) { return a.Name < b.Name; });
    for (const TCommand &c : commands)
        out << "  " << c.Synopsis << "\n";
    out << "\nExit codes:\n"
           "  0  done\n"
           "  1  the reader refused a request, gave no valid answer in time, did not come back after a\n"
           "     restart or did not take what was written; or an input file is bad or cannot be written\n"
           "  2  usage: an unknown command or option, a missing argument, a malformed emu: option\n"
           "  3  the port cannot be opened (missing, busy, or no access)\n";
}

} // namespace

// Goes through the global options twice: first only for --lang, so that a complaint about another
// option is already in the chosen language, then for all of them. What is left is the command's
// name and its own arguments, and the command's result becomes the exit code.
int main(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    // Everything tlctl prints is UTF-8 (the reader's texts are Russian): the console is
    // told so, whatever code page it was started with.
    ::SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    tl::TProgramLog programLog;
    tl::InstallEmulatorPorts(); // --port emu:<model>
    QTextStream out(stdout);
    QTextStream err(stderr);
    TContext ctx{TGlobalOptions{}, out, err};

    QStringList args = app.arguments().mid(1);
    // One language for every line: the locale's, or the one a --lang file names, chosen
    // before anything is said.
    TTextLanguage language = tl::LocaleTextLanguage();
    QString langFile;
    // Steps over option values just as the main loop does, so in "--port COM7 --lang a.lng raw" i
    // goes 0, 2, 4 and stops at "raw". A --lang after the command's name is therefore left to the
    // command. The last of several --lang wins, and one without a value is left for the main loop
    // to report.
    for (qsizetype i = 0; i < args.size() && args.at(i).startsWith(u'-'); ++i) {
        const QString &a = args.at(i);
        if ((a == u"--port"_s || a == u"--timeout"_s || a == u"--lang"_s) && i + 1 < args.size()) {
            if (a == u"--lang"_s)
                langFile = args.at(i + 1);
            ++i;
        }
    }
    if (language == TTextLanguage::English)
        tl::UseEnglishStrings();
    SetTextLanguage(language);
    if (!langFile.isEmpty()) {
        try {
            // The file's own language replaces the locale's set just above. A file that cannot be
            // used ends the run here, even when --help follows.
            SetTextLanguage(tl::UseStringFile(langFile));
        } catch (const tl::TLngError &e) {
            err << "tlctl: " << e.Text() << "\n";
            return ExitUsage;
        }
    }
    // Takes arguments off the front until one does not start with a dash, so global options count
    // only before the command's name. A repeated option overwrites the earlier value.
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        const QString a = args.takeFirst();
        if (a == u"-h"_s || a == u"--help"_s) {
            PrintHelp(out);
            return ExitOk;
        } else if (a == u"-v"_s || a == u"--verbose"_s) {
            ctx.Global.Verbose = true;
        } else if (a == u"--no-journal"_s) {
            ctx.Global.NoJournal = true;
        } else if (a == u"--no-snapshot"_s) {
            ctx.Global.NoSnapshot = true;
        } else if (a == u"--lang"_s && !args.isEmpty()) {
            args.removeFirst(); // read above
        } else if ((a == u"--port"_s || a == u"--timeout"_s) && !args.isEmpty()) {
            const QString value = args.takeFirst();
            if (a == u"--port"_s) {
                ctx.Global.Port = value;
            } else {
                // Below a tenth of a second no reader answers at all; nan and inf are no time.
                bool ok = false;
                const double seconds = value.toDouble(&ok);
                if (!ok || !std::isfinite(seconds) || seconds < 0.1 || seconds > 86400) {
                    err << "tlctl: "
                        << Tr(u"--timeout takes a number of seconds from 0.1 to 86400, not %1"_s).arg(value) << "\n";
                    return ExitUsage;
                }
                // Fractions of a millisecond are cut off: 1.2345 gives 1234. The upper limit gives
                // 86400000, which fits an int.
                ctx.Global.TimeoutMs = int(seconds * 1000);
            }
        } else if (a == u"--port"_s || a == u"--timeout"_s || a == u"--lang"_s) {
            // Reached only when the option is the last argument, since the branches above ask for
            // a value after it.
            err << "tlctl: " << Tr(u"%1 needs a value"_s).arg(a) << "\n";
            return ExitUsage;
        } else {
            err << "tlctl: " << Tr(u"unknown option %1"_s).arg(a) << "\n";
            return ExitUsage;
        }
    }
    if (args.isEmpty()) {
        PrintHelp(err);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    // Tested before the table, so "help" works as a command without an entry there.
    if (name == u"help"_s) {
        PrintHelp(out);
        return ExitOk;
    }
    for (const TCommand &c : Commands()) {
        // The name must match exactly, case included: "Raw" does not find "raw".
        if (c.Name == name) {
            const int rc = c.Run(ctx, args);
            out.flush();
            err.flush();
            return rc;
        }
    }
    err << "tlctl: " << Tr(u"unknown command %1 (tlctl --help lists them)"_s).arg(name) << "\n";
    return ExitUsage;
}
