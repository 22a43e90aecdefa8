// tlconf: the TL-5xxx configurator.
#include "emulatorport.h"
#include "log/programlog.h"
#include "mainwindow.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Ties the window to its installed desktop entry (and icon) on Wayland and in docks.
    QGuiApplication::setDesktopFileName(u"org.zvb.tlconf"_s);
    tl::TProgramLog programLog; // before the window, gone after it
    tl::InstallEmulatorPorts();  // emu:<model> ports
    tl::TMainWindow window(app.arguments());
    window.show();
    return app.exec();
}
