// tlemu: a TL-5xxx reader emulator on a pseudo-terminal.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "tlemu: the emulator is not built yet\n";
    return 1;
}
