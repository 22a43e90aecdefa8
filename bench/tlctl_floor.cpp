// Times whole tlctl runs against the paced reader emulator and prints each beside its
// floor: what starting the process costs (`tlctl --help`), the bytes' time on a 115200
// baud 8N1 line, and the pauses the link must keep (50 ms after "#BIN\r", 20 ms after
// each accepted answer that is followed by another request). The three commands run
// in turn in every round, so a busy machine weighs on all of them alike.
//
// Then the same settings read against a reader that spoils every second answer's CRC,
// and against one that loses one answer, beside the fault-free read: a spoiled answer
// should cost little more than the retry pause, a lost one its time-out and the pause.
//
//   bench_tlctl_floor [--runs N] [--tlctl PATH]
#include "link/frame.h"
#include "util/hexutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

constexpr double ByteSeconds = 10.0 / 115200.0;

int LineBytes(const QString &hex)
{
    return int(StuffHexStr(hex).size() / 2);
}

// Line bytes of the answers, whose payload sizes are fixed for each request.
const int IdentityAnswer = LineBytes(u"C00204"_s + u"3C"_s + u"0600"_s + QString(116, u'0') + u"0000"_s);
const int OptionsAnswer = LineBytes(u"C0020412"_s + QString(2 * 18, u'0') + u"0000"_s);
const int SoundAnswer = LineBytes(u"C0020432"_s + QString(2 * 50, u'0') + u"0000"_s);
const int LightAnswer = LineBytes(u"C002047E"_s + QString(2 * 126, u'0') + u"0000"_s);

struct TRun
{
    double Seconds = 0;
    QByteArray Err;
    int Exit = -1;
};

TRun Run(const QString &tlctl, const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(tlctl, args);
    p.waitForFinished(120000);
    TRun r;
    r.Seconds = t.nsecsElapsed() / 1e9;
    r.Err = p.readAllStandardError();
    r.Exit = p.exitCode();
    return r;
}

// The requests a verbose run sent ("> " lines end with the frame's hex), in line bytes.
QList<int> SentFrames(const QByteArray &err)
{
    QList<int> frames;
    for (const QByteArray &line : err.split('\n'))
        if (line.startsWith("> "))
            frames << LineBytes(QString::fromUtf8(line).section(u' ', -1));
    return frames;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void Print(const char *what, double measured, double start, double wire, double pauses)
{
    const double floor = start + wire + pauses;
    std::printf("%-22s median %7.3f s   floor %7.3f s (start %5.3f + wire %5.3f + pauses %5.3f)   ratio %5.2f\n", what,
                measured, floor, start, wire, pauses, measured / floor);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 9;
    QString tlctl = QDir(QCoreApplication::applicationDirPath()).filePath(u"tlctl"_s);
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(u"--runs"_s); i >= 0 && i + 1 < args.size())
        runs = qMax(1, args[i + 1].toInt());
    if (const qsizetype i = args.indexOf(u"--tlctl"_s); i >= 0 && i + 1 < args.size())
        tlctl = args[i + 1];
    QTemporaryDir dir;
    const QString out = dir.filePath(u"read.xml"_s);
    const QStringList help{u"--help"_s};
    const QStringList raw{u"--port"_s, u"emu:TL-5410"_s, u"raw"_s, u"04"_s, u"06"_s};
    const QStringList read{u"--port"_s, u"emu:TL-5410"_s, u"settings"_s, u"read"_s, u"-o"_s, out};

    // One verbose run of each tells what went over the line.
    const TRun rawTrace = Run(tlctl, QStringList{u"--verbose"_s} + raw);
    const TRun readTrace = Run(tlctl, QStringList{u"--verbose"_s} + read);
    const QList<int> rawSent = SentFrames(rawTrace.Err), readSent = SentFrames(readTrace.Err);
    if (rawTrace.Exit != 0 || readTrace.Exit != 0 || rawSent.isEmpty() || readSent.size() != 42) {
        std::fprintf(stderr, "tlctl runs failed (exit %d, %d; %d, %d requests)\n", rawTrace.Exit, readTrace.Exit,
                     int(rawSent.size()), int(readSent.size()));
        return 1;
    }
    int rawBytes = 5; // "#BIN\r"
    for (int n : rawSent)
        rawBytes += n + IdentityAnswer; // the identity, then the same request raw
    int readBytes = 5 + IdentityAnswer + OptionsAnswer + 20 * SoundAnswer + 20 * LightAnswer;
    for (int n : readSent)
        readBytes += n;

    QList<double> helpTimes, rawTimes, readTimes;
    for (int r = 0; r < runs; ++r) {
        helpTimes << Run(tlctl, help).Seconds;
        rawTimes << Run(tlctl, raw).Seconds;
        readTimes << Run(tlctl, read).Seconds;
    }
    const double start = Median(helpTimes);
    std::printf("tlctl --help           median %7.3f s over %d runs\n", start, runs);
    // The raw request follows the identity, 20 ms after its answer.
    Print("raw 04 06", Median(rawTimes), start, rawBytes * ByteSeconds, 0.050 + 0.020);
    Print("settings read", Median(readTimes), start, readBytes * ByteSeconds, 0.050 + (readSent.size() - 1) * 0.020);

    // Faults: fewer rounds, the spoiled reads are long.
    const int faultRuns = qMax(1, qMin(runs, 3));
    const auto readFrom = [&](const QString &port) {
        return QStringList{u"--port"_s, port, u"settings"_s, u"read"_s, u"-o"_s, out};
    };
    QList<double> cleanTimes, corruptTimes, lostTimes;
    int failures = 0;
    for (int r = 0; r < faultRuns; ++r) {
        const TRun clean = Run(tlctl, readFrom(u"emu:TL-5410"_s));
        const TRun corrupt = Run(tlctl, readFrom(u"emu:TL-5410?corrupt-every=2"_s));
        const TRun lost = Run(tlctl, readFrom(u"emu:TL-5410?drop=3"_s));
        failures += (clean.Exit != 0) + (corrupt.Exit != 0) + (lost.Exit != 0);
        cleanTimes << clean.Seconds;
        corruptTimes << corrupt.Seconds;
        lostTimes << lost.Seconds;
    }
    const double cleanRead = Median(cleanTimes), corruptRead = Median(corruptTimes), lostRead = Median(lostTimes);
    // Every second answer spoiled: each request but the identity is answered twice.
    const int spoiled = int(readSent.size()) - 1;
    std::printf("\nsettings read, medians of %d runs%s\n", faultRuns, failures ? " (SOME RUNS FAILED)" : "");
    std::printf("  fault-free             %7.3f s\n", cleanRead);
    std::printf("  every 2nd CRC spoiled  %7.3f s   (%d spoiled answers, %+.3f s each)\n", corruptRead, spoiled,
                (corruptRead - cleanRead) / spoiled);
    std::printf("  3rd answer lost        %7.3f s   (%+.3f s over the fault-free read: time-out 1.000 + %.3f)\n",
                lostRead, lostRead - cleanRead, lostRead - cleanRead - 1.0);
    return failures == 0 ? 0 : 1;
}
