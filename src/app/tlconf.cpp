// tlconf: the TL-5xxx configurator.
#include "emulatorport.h"
#include "log/programlog.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tl::TProgramLog programLog; // before the window, gone after it
    tl::InstallEmulatorPorts();  // emu:<model> ports
    tl::TMainWindow window(app.arguments());
    window.show();
    return app.exec();
}
