// Start-up and close of the configurator window against a bare Qt window, each in a
// process of its own: time from starting the process to the first shown window, and
// from closing the window to the end of the process (idle, and connected to an
// emulated reader). Runs with whatever QT_QPA_PLATFORM says (offscreen when unset).
//
// On an X display (--display :N, or DISPLAY when no --display is given and the
// platform is not set) it also times, side by side, from starting the process to the
// X server mapping its window: the bare Qt window and the tlconf program itself, seen
// from the server's side (its map notice on the root window).
//
//   bench_startup [runs] [--display :N]   (7 runs when not given)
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

#ifdef TL_BENCH_XCB
#include <QTemporaryDir>

#include <poll.h>
#include <xcb/xcb.h>
#endif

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
    if (kind == u"bare-x11"_s) {
        // Shown until the bench ends it, once the server has mapped it.
        QWidget bare;
        bare.resize(871, 573);
        bare.show();
        return app.exec();
    }
    if (kind == u"tlconf"_s) {
        InstallEmulatorPorts();
        // As tlconf starts: the pages that do not show first come after the first show.
        auto w = std::make_unique<TMainWindow>(QStringList{u"tlconf"_s, u"--demo"_s}, &prompter,
                                               TMainWindow::TPageBuild::AfterFirstShow);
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

#ifdef TL_BENCH_XCB
// Watches an X display's root window for windows being mapped.
class TMapWatch
{
public:
    explicit TMapWatch(const QString &display)
    {
        int screenNo = 0;
        Conn = xcb_connect(display.toLocal8Bit().constData(), &screenNo);
        if (xcb_connection_has_error(Conn))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(Conn));
        for (int i = 0; i < screenNo && it.rem > 0; ++i)
            xcb_screen_next(&it);
        if (it.rem <= 0)
            return;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Conn, it.data->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(Conn);
        Ok = true;
    }
    ~TMapWatch() { xcb_disconnect(Conn); }
    bool IsOk() const { return Ok; }
    // Forgets the notices so far.
    void Drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(Conn))
            free(e);
    }
    // Waits for a window (not an override-redirect one) to be mapped; false after `ms`.
    bool WaitMapped(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(Conn)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t *>(e)->override_redirect;
                free(e);
                if (mapped)
                    return true;
            }
            if (xcb_connection_has_error(Conn))
                return false;
            pollfd fd{xcb_get_file_descriptor(Conn), POLLIN, 0};
            poll(&fd, 1, int(qMax<qint64>(1, ms - clock.elapsed())));
        }
        return false;
    }

private:
    xcb_connection_t *Conn = nullptr;
    bool Ok = false;
};

// Starts `program` on `display` and gives the ms until the server mapped its window.
double TimeToMapped(TMapWatch &watch, const QString &program, const QStringList &args, const QString &display,
                    const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DISPLAY"_s, display);
    // The programs' own data and settings stay out of the user's.
    env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    watch.Drain();
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    const bool mapped = watch.WaitMapped(30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return mapped ? ms : -1;
}

// The X11 figures: the bare window and tlconf, one after the other in each round, so a
// change in the machine's load falls on both.
bool MappedOnX11(QTextStream &out, const QString &display, int runs)
{
    TMapWatch watch(display);
    if (!watch.IsOk()) {
        out << "X display " << display << " cannot be opened\n";
        return false;
    }
    QTemporaryDir home;
    const QString bench = QCoreApplication::applicationFilePath();
    const QString tlconf = QCoreApplication::applicationDirPath() + u"/tlconf"_s;
    QList<double> bare, conf;
    for (int i = 0; i < runs; ++i) {
        const double b = TimeToMapped(watch, bench, {u"--child"_s, u"bare-x11"_s}, display, home.path());
        const double c = TimeToMapped(watch, tlconf, {}, display, home.path());
        if (b < 0 || c < 0) {
            out << "a window was not mapped on " << display << "\n";
            return false;
        }
        bare << b;
        conf << c;
    }
    out << "exec to window mapped on X11 (" << display << "), median of " << runs << " runs:\n";
    out << "  bare Qt window " << QString::number(Median(bare), 'f', 1) << " ms   tlconf "
        << QString::number(Median(conf), 'f', 1) << " ms   " << QString::number(Median(conf) / Median(bare), 'f', 2)
        << " x\n";
    out.flush();
    return true;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    // An X display for the mapped-window figures: named, or the session's own unless a
    // platform was chosen.
    QString display;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--display")
            display = QString::fromLocal8Bit(argv[i + 1]);
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        display = qEnvironmentVariable("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--child"_s)
        return Child(app, args.value(2), args.value(3));

    const int runs = args.value(1).toInt() > 0 ? args.value(1).toInt() : 7;
    QTextStream out(stdout);
#ifdef TL_BENCH_XCB
    if (!display.isEmpty() && !MappedOnX11(out, display, runs))
        return 1;
#else
    if (!display.isEmpty())
        out << "(built without xcb: no X11 figures)\n";
#endif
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
