// Times exchanges with the emulated reader: the identity request and a 124-byte read,
// in-process with and without wire pacing, and over a pseudo-terminal.
#include "emulatorport.h"
#include "link/frame.h"
#include "link/framelink.h"
#include "link/qtserialport.h"
#include "ptyserver.h"
#include "readeremulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Lays out FEND, 0x02, the command, the data length, the data and a CRC, high byte first. The
// length field is one byte, so data may hold at most 255 bytes. One data byte gives 4 + 1 + 2 = 7
// bytes.
QByteArray RequestFrame(quint8 cmd, const QByteArray &data)
{
    QByteArray f;
    f.append(char(FEND)).append(char(0x02)).append(char(cmd)).append(char(data.size())).append(data);
    // Taken before the CRC bytes are appended, so it covers everything from the leading FEND to
    // the last data byte.
    const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(f.constData()), int(f.size()));
    return f.append(char(crc >> 8)).append(char(crc & 0xFF));
}

// Median and worst time of `rounds` exchanges of one request, in microseconds.
void Time(QTextStream &out, const QString &what, SerialPort &port, const QByteArray &request, int rounds)
{
    QList<qint64> us;
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        WriteStaff(port, reinterpret_cast<const quint8 *>(request.constData()), int(request.size()), true, 1000);
        quint8 buf[MaxFrameBytes];
        int length = 0;
        // A failed exchange is counted, yet its time stays in the list and weighs on both the
        // median and the worst.
        if (!ReadPkt(port, buf, MaxFrameBytes, 1000, length))
            ++failed;
        us << t.nsecsElapsed() / 1000;
    }
    // Sorting puts the worst time last and the median at size / 2, index 100 of 200. An empty list
    // has neither, so rounds must be at least 1.
    std::sort(us.begin(), us.end());
    out << what.leftJustified(44) << " median " << us[us.size() / 2] << " us, worst " << us.last() << " us"
        << (failed ? u", %1 failed"_s.arg(failed) : QString()) << "\n";
}

void Run(QTextStream &out, const QString &where, SerialPort &port, int rounds)
{
    int w = 0;
    // Goes out once, ahead of both timed series, and the pause after it gives the reader time to
    // switch to binary mode. Neither counts in the figures.
    port.Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, w);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Time(out, where + u": identity (7 + 66 bytes)"_s, port, RequestFrame(0x04, QByteArray(1, 0x06)), rounds);
    // The last data byte, 0x7C, is the 124 bytes asked for.
    Time(out, where + u": read 124 bytes (11 + 130)"_s, port, RequestFrame(0x04, QByteArray::fromHex("0403F37C")),
         rounds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = 200;
    // At ten bits a byte, 73 bytes take about 6.3 ms and 141 about 12.2 ms, the floor for the
    // paced rows below.
    out << "Wire time at 115200 baud 8N1: " << TReaderEmulator::WireNs(1) << " ns a byte; identity exchange "
        << TReaderEmulator::WireNs(7 + 66) / 1000 << " us, read exchange " << TReaderEmulator::WireNs(11 + 130) / 1000
        << " us on the wire alone\n";
    for (bool pacing : {true, false}) {
        TEmulatorOptions o;
        o.Pacing = pacing;
        // Each pass gets a new emulator, so no reader state carries over from paced to unpaced.
        TEmulatorPort port(std::make_shared<TReaderEmulator>(o));
        port.Open(u"emu:bench"_s);
        port.SetTimeouts(TPortTimeouts::Exchange());
        Run(out, pacing ? u"in-process, paced"_s : u"in-process, unpaced"_s, port, rounds);
    }
#if defined(Q_OS_UNIX)
    for (bool pacing : {true, false}) {
        TEmulatorOptions o;
        o.Pacing = pacing;
        TPtyServer server(std::make_shared<TReaderEmulator>(o));
        QString error;
        if (!server.Start(error)) {
            out << "pty: " << error << "\n";
            return 1;
        }
        // The serving thread holds references to this flag and to the server, so both must outlive
        // it.
        std::atomic<bool> stop{false};
        std::thread serving([&] { server.Serve(stop); });
        {
            TQtSerialPort port;
            if (port.Open(server.SlavePath())) {
                port.SetTimeouts(TPortTimeouts::Exchange());
                Run(out, pacing ? u"pty + QSerialPort, paced"_s : u"pty + QSerialPort, unpaced"_s, port, rounds);
            } else {
                // A failed open falls through to the join below, because destroying a thread that
                // is still joinable ends the program.
                out << "pty: " << port.ErrorText() << "\n";
            }
        }
        // Set only after the port's scope has closed it, and before the join, which waits for
        // Serve to return.
        stop = true;
        serving.join();
    }
#endif
    return 0;
}
