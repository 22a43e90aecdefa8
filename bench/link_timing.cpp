// Times the two long exchanges against the paced in-process emulator and prints each
// beside its floor: the time the bytes need on a 115200 baud 8N1 line plus the pauses
// the link must keep (20 ms after each accepted answer or written piece, 50 ms after
// switching the reader to binary mode).
//
//   bench_link_timing [--runs N]
#include "benchwait.h"
#include "control/readercontroller.h"
#include "emulatorport.h"
#include "link/frame.h"
#include "quietprompter.h"
#include "util/hexutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::bench::TQuietPrompter;

namespace {

constexpr double ByteSeconds = 10.0 / 115200.0;

// Line bytes of a frame given as unstuffed hex text (everything after C0 stuffed).
int LineBytes(const QString &hex)
{
    return int(StuffHexStr(hex).size() / 2);
}

using bench::Wait;

struct TFigures
{
    double Measured = 0;
    double Wire = 0;
    double Pauses = 0;
};

TFigures ConnectAndRead(int run)
{
    TQuietPrompter prompter;
    TReaderController ctl(prompter);
    Q_UNUSED(run);
    ForgetEmulators(); // a fresh reader each run
    const QString port = u"emu:TL-5410"_s;
    int flows = 0;
    QObject::connect(&ctl, &TReaderController::FlowEnded, &ctl, [&](int, bool, const QString &) { ++flows; });
    QStringList answers;
    QObject::connect(&ctl, &TReaderController::AnswerProcessed, &ctl, [&](const QString &r) { answers << r; });
    ctl.SelectPort(port);
    QElapsedTimer t;
    t.start();
    ctl.TurnCOM();
    if (!Wait([&] { return flows > 0; }, 60000))
        std::fprintf(stderr, "read flow did not end\n");
    TFigures f;
    f.Measured = t.nsecsElapsed() / 1e9;
    int bytes = 5; // "#BIN\r"
    for (const QString &line : ctl.LogInfo())
        bytes += int(line.section(u' ', -1).size() / 2);
    // Every answer's frame text is in its result text; the payload sizes are fixed,
    // so the answers are counted from the requests' lengths instead.
    bytes += LineBytes(u"C00204"_s + u"3C"_s + u"0600"_s + QString(116, u'0') + u"0000"_s); // identity, 58 bytes
    bytes += LineBytes(u"C0020412"_s + QString(2 * 18, u'0') + u"0000"_s);                  // options
    bytes += 20 * LineBytes(u"C0020432"_s + QString(2 * 50, u'0') + u"0000"_s);             // sound scenarios
    bytes += 20 * LineBytes(u"C002047E"_s + QString(2 * 126, u'0') + u"0000"_s);            // light scenarios
    f.Wire = bytes * ByteSeconds;
    // 20 ms after each accepted answer, and the 50 ms the reader gets to switch to
    // binary mode after "#BIN\r".
    // The pause after the last answer comes after the flow has ended.
    f.Pauses = (answers.size() - 1) * 0.020 + 0.050;
    return f;
}

TFigures Upload(int run)
{
    TQuietPrompter prompter;
    TReaderController ctl(prompter);
    ctl.AutoRead = false;
    Q_UNUSED(run);
    ForgetEmulators();
    ctl.SelectPort(u"emu:TL-5410"_s);
    ctl.TurnCOM();
    Wait([&] { return ctl.StatusMode() == TReaderController::TMode::Idle; }, 10000);
    QByteArray samples(65534, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 7);
    QElapsedTimer t;
    t.start();
    const std::shared_ptr<TReaderJob> upload = ctl.StartUpload(0, samples);
    if (upload->IsFinished())
        std::fprintf(stderr, "upload refused: %s\n", qPrintable(upload->Outcome().Message));
    Wait([&] { return upload->IsFinished(); }, 120000);
    TFigures f;
    f.Measured = t.nsecsElapsed() / 1e9;
    int bytes = 0, pieces = 0;
    for (int offset = 0; offset < samples.size(); offset += 128, ++pieces) {
        const int n = qMin(128, int(samples.size()) - offset);
        QByteArray frame;
        frame.append(char(0xC0)).append(char(0x02)).append(char(0x05)).append(char(n + 4)).append(char(0x03));
        frame.append(char(offset >> 8)).append(char(offset & 0xFF)).append(char(n)).append(samples.mid(offset, n));
        const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
        frame.append(char(crc >> 8)).append(char(crc & 0xFF));
        bytes += LineBytes(BytesToHex(frame));
        bytes += LineBytes(u"C002050203000000"_s);
    }
    f.Wire = bytes * ByteSeconds;
    f.Pauses = pieces * 0.020;
    return f;
}

void Print(const char *what, const TFigures &f)
{
    const double floor = f.Wire + f.Pauses;
    std::printf("%-28s measured %7.3f s   floor %7.3f s (wire %6.3f + pauses %6.3f)   over floor %+6.1f%%\n", what,
                f.Measured, floor, f.Wire, f.Pauses, (f.Measured / floor - 1.0) * 100.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(u"--runs"_s); i >= 0 && i + 1 < args.size())
        runs = qMax(1, args[i + 1].toInt());
    InstallEmulatorPorts();
    for (int r = 0; r < runs; ++r)
        Print("connect to end of read flow", ConnectAndRead(r));
    for (int r = 0; r < runs; ++r)
        Print("65534-byte sample upload", Upload(r));
    return 0;
}
