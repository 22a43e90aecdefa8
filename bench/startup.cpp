// Start-up and close of the configurator window against a bare Qt window, each in a
// process of its own: time from starting the process to the first shown window, and
// from closing the window to the end of the process (idle, and connected to an
// emulated reader). Runs with whatever QT_QPA_PLATFORM says (offscreen when unset).
//
//   bench_startup [runs]
#include "control/readercontroller.h"
#include "devices/devlist.h"
#include "emulatorport.h"
#include "log/programlog.h"
#include "mainwindow.h"
#include "quietguiprompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Child: shows its window, says so, closes it once told how, and says when it closes.
int Child(QApplication &app, const QString &kind, const QString &port)
{
    QTextStream out(stdout);
    TProgramLog programLog;
    bench::TQuietGuiPrompter prompter;
    std::unique_ptr<QWidget> window;
    TMainWindow *main = nullptr;
    if (kind == u"tlconf"_s) {
        InstallEmulatorPorts();
        auto w = std::make_unique<TMainWindow>(QStringList{u"tlconf"_s, u"--demo"_s}, &prompter);
        main = w.get();
        window = std::move(w);
    } else {
        window = std::make_unique<QWidget>();
        window->resize(871, 573);
    }
    window->show();
    QTimer::singleShot(0, &app, [&] {
        out << "shown" << Qt::endl;
        if (!port.isEmpty() && main) {
            TReaderController &c = main->Controller();
            c.RefreshPortList({port});
            QObject::connect(&c, &TReaderController::FlowEnded, &app, [&] {
                QTimer::singleShot(200, &app, [&] {
                    out << "closing" << Qt::endl;
                    window->close();
                });
            });
            c.TurnCOM();
        } else {
            out << "closing" << Qt::endl;
            window->close();
        }
    });
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    window.reset();
    return rc;
}

struct TTimes
{
    double Shown = 0;  // ms from start to the first shown window
    double Closed = 0; // ms from the close to the end of the process
};

bool RunChild(const QString &kind, const QString &port, TTimes &t)
{
    QProcess p;
    QStringList args{u"--child"_s, kind};
    if (!port.isEmpty())
        args << port;
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationFilePath(), args);
    qint64 closing = -1;
    while (p.state() != QProcess::NotRunning || p.canReadLine()) {
        if (!p.canReadLine() && !p.waitForReadyRead(30000) && p.state() != QProcess::NotRunning)
            return false;
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line == "shown")
                t.Shown = clock.nsecsElapsed() / 1e6;
            else if (line == "closing")
                closing = clock.nsecsElapsed();
        }
        if (closing >= 0)
            break;
    }
    if (!p.waitForFinished(30000) || closing < 0)
        return false;
    t.Closed = (clock.nsecsElapsed() - closing) / 1e6;
    return p.exitCode() == 0;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--child"_s)
        return Child(app, args.value(2), args.value(3));

    const int runs = qMax(1, args.value(1).toInt());
    QTextStream out(stdout);
    out << "start-up and close, median of " << runs << " runs, platform " << qgetenv("QT_QPA_PLATFORM") << "\n";
    // A reader on a pseudo-terminal, served by tlemu beside this program.
    QProcess emulator;
    emulator.start(QCoreApplication::applicationDirPath() + u"/tlemu"_s, {});
    QString pty;
    if (emulator.waitForStarted(5000) && emulator.waitForReadyRead(5000))
        pty = QString::fromUtf8(emulator.readLine().trimmed());
    struct TCase
    {
        const char *Name;
        QString Kind;
        QString Port;
    };
    QList<TCase> cases{{"bare Qt window", u"bare"_s, {}},
                       {"tlconf, not connected", u"tlconf"_s, {}},
                       {"tlconf, idle emulated reader in-process", u"tlconf"_s, u"emu:TL-5410"_s}};
    if (pty.isEmpty())
        out << "(tlemu did not start: no pseudo-terminal case)\n";
    else
        cases.append({"tlconf, idle tlemu on a pseudo-terminal", u"tlconf"_s, pty});
    double bareShown = 0;
    for (const TCase &c : cases) {
        QList<double> shown, closed;
        for (int i = 0; i < runs; ++i) {
            TTimes t;
            if (!RunChild(c.Kind, c.Port, t)) {
                out << c.Name << ": the run failed\n";
                return 1;
            }
            shown << t.Shown;
            closed << t.Closed;
        }
        // Each window beside the bare one: how many times its start-up takes.
        if (c.Kind == u"bare"_s)
            bareShown = Median(shown);
        const QString ratio = c.Kind == u"bare"_s || bareShown <= 0
                                  ? QString()
                                  : u" (%1 x the bare window's %2 ms)"_s.arg(Median(shown) / bareShown, 0, 'f', 2)
                                        .arg(bareShown, 0, 'f', 1);
        out << QString::fromLatin1(c.Name).leftJustified(42) << " first shown "
            << QString::number(Median(shown), 'f', 1) << " ms" << ratio << ", close to exit "
            << QString::number(Median(closed), 'f', 1) << " ms\n";
        out.flush();
    }
    // The system's port list, which the window makes beside its controls (not before them).
    QList<double> scans;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        ListComDevices(false, true);
        scans << clock.nsecsElapsed() / 1e6;
    }
    out << QStringLiteral("port list alone").leftJustified(42) << " " << QString::number(Median(scans), 'f', 1)
        << " ms\n";
    emulator.terminate();
    emulator.waitForFinished(5000);
    return 0;
}
