// tlconf: the TL-5xxx configurator.
#include "emulatorport.h"
#include "guiprompter.h"
#include "log/programlog.h"
#include "mainwindow.h"
#include "programlanguage.h"
#include "stationwindow.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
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
