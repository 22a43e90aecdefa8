// tlconf: the TL-5xxx configurator.
#include "emulatorport.h"
#include "guiprompter.h"
#include "log/programlog.h"
#include "mainwindow.h"
#include "programlanguage.h"
#include "stationwindow.h"

#include <QApplication>

#ifdef Q_OS_LINUX
#include <dlfcn.h>

#include <thread>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_LINUX
// Fontconfig reads its configuration and font caches the first time a font is asked for:
// tens of milliseconds that would come between the application's start and the window's.
// A thread of its own reads them while the application connects to the display (fontconfig
// takes its first configuration from whichever thread comes first). Joined when main ends.
// The thread calls nothing of Qt's: Qt takes the first thread that asks it for its thread
// data to be the main one, and the application would then not be on it.
class TFontconfigWarmUp
{
public:
    TFontconfigWarmUp()
    {
        using TFcInit = int (*)();
        // The library comes with the GUI module: looked up among those already loaded.
        if (auto init = reinterpret_cast<TFcInit>(dlsym(RTLD_DEFAULT, "FcInit")))
            Thread = std::thread([init] { init(); });
    }
    ~TFontconfigWarmUp()
    {
        if (Thread.joinable())
            Thread.join();
    }

private:
    std::thread Thread;
};
#endif

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    const TFontconfigWarmUp fonts;
#endif
    QApplication app(argc, argv);
    // Ties the window to its installed desktop entry (and icon) on Wayland and in docks.
    QGuiApplication::setDesktopFileName(QStringLiteral(TL_APP_ID));
    tl::TProgramLog programLog; // before the window, gone after it
    tl::InstallEmulatorPorts(); // emu:<model> ports
    // The station: every reader plugged in gets the same files, as tlctl station gives them.
    if (app.arguments().contains(u"--station"_s)) {
        tl::TDialogPrompter prompter;
        tl::TStationWindow station(app.arguments(), prompter);
        prompter.SetParent(&station);
        station.show();
        return app.exec();
    }
    // The translation core comes before the window, its module right after it.
    tl::TProgramLanguage language;
    tl::TMainWindow window(app.arguments());
    tl::TDialogPrompter prompter(&window);
    language.AttachMainWindow(window, prompter);
    window.show();
    return app.exec();
}
