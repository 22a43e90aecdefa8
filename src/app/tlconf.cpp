// tlconf: the TL-5xxx configurator.
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tl::TMainWindow window(app.arguments());
    window.show();
    return app.exec();
}
