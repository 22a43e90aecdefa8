// A batch at the station against one reader: tlctl station with 1, 8 and 32 tlemu readers
// (paced at the 115200 baud wire rate, the usual restart time) plugged in at once as links
// appearing in its watched folder.
//
//   bench_station [--rounds N] [--sizes 1,8,32]
//   bench_station --memory N
//
// Each round starts a station with --count N, waits until it watches, plugs the N readers in
// at once and takes the time until it has ended; prints every time, the medians and each
// batch's ratio to one reader.
//
// With --memory, one station takes N readers one after another, each a tlemu of its own
// device identifier (unpaced, quick restart) plugged in, written and unplugged; it prints the
// station's resident memory after the 1st, the 10th, every 50th and the last reader, and how
// far it moved from the 10th to the last (target: within 1 MB).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Unplug(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(dir.filePath(name));
}

// Seconds from plugging `ports` in until the station has done them all; negative on failure.
double Batch(const QString &tlctl, const QStringList &common, const QString &folder, const QStringList &ports)
{
    Unplug(folder);
    QProcess station;
    // The readers' write journal stays in the bench's own folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, QFileInfo(folder).path());
    station.setProcessEnvironment(env);
    station.start(tlctl, common + QStringList{u"--count"_s, QString::number(ports.size())});
    // Its first word on stderr says it watches.
    station.setReadChannel(QProcess::StandardError);
    if (!station.waitForStarted() || !station.waitForReadyRead(10000)) {
        std::fprintf(stderr, "tlctl station did not start\n");
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < ports.size(); ++i)
        QFile::link(ports[i], QDir(folder).filePath(u"reader%1"_s.arg(i)));
    const bool ended = station.waitForFinished(300000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!ended || station.exitStatus() != QProcess::NormalExit || station.exitCode() != 0) {
        station.kill();
        station.waitForFinished();
        std::fprintf(stderr, "tlctl station failed:\n%s%s", station.readAllStandardOutput().constData(),
                     station.readAllStandardError().constData());
        return -1;
    }
    return seconds;
}

// The resident memory of a process in KiB, from /proc; -1 when it cannot be read.
long RssKib(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One station, `readers` readers one after another; 0, or 1 on failure.
int Memory(const QString &tlctl, const QString &tlemu, const QStringList &common, const QString &folder, int readers)
{
    Unplug(folder);
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, QFileInfo(folder).path());
    station.setProcessEnvironment(env);
    station.start(tlctl, common + QStringList{u"--json"_s});
    if (!station.waitForStarted()) {
        std::fprintf(stderr, "tlctl station did not start\n");
        return 1;
    }
    long atTenth = 0, last = 0;
    // The reader before stays until the next one has its pseudo-terminal: the two never
    // share a device node, which the station would take for the same port still there.
    std::unique_ptr<QProcess> before;
    for (int i = 1; i <= readers; ++i) {
        auto emu = std::make_unique<QProcess>();
        emu->start(tlemu, {u"--model"_s, u"TL-5410"_s, u"--no-pacing"_s, u"--restart-ms"_s, u"50"_s, u"--device-id"_s,
                           u"MEM%1"_s.arg(i, 13, 10, QChar(u'0'))});
        if (!emu->waitForStarted() || !emu->waitForReadyRead(10000)) {
            std::fprintf(stderr, "tlemu did not start\n");
            return 1;
        }
        if (before) {
            before->terminate();
            before->waitForFinished(5000);
        }
        const QString port = QString::fromUtf8(emu->readLine()).trimmed();
        const QString link = QDir(folder).filePath(u"reader"_s);
        QFile::link(port, link);
        while (!station.canReadLine() && station.state() == QProcess::Running)
            station.waitForReadyRead(60000);
        const QByteArray report = station.readLine();
        if (!report.contains("\"ok\":true")) {
            std::fprintf(stderr, "reader %d failed: %s%s\n", i, report.constData(),
                         station.readAllStandardError().constData());
            return 1;
        }
        QFile::remove(link);
        // Unplugged long enough for the station to have seen it go.
        QThread::msleep(800);
        before = std::move(emu);
        last = RssKib(station.processId());
        if (i == 10)
            atTenth = last;
        if (i == 1 || i == 10 || i % 50 == 0 || i == readers) {
            std::printf("reader %d: station RSS %ld KiB\n", i, last);
            std::fflush(stdout);
        }
    }
    if (before) {
        before->terminate();
        before->waitForFinished(5000);
    }
    station.terminate();
    station.waitForFinished(20000);
    if (readers >= 10)
        std::printf("from the 10th to the %dth reader: %+ld KiB (target: within 1024)\n", readers, last - atTenth);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    int memoryReaders = 0;
    QList<int> sizes{1, 8, 32};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--memory"_s) {
            memoryReaders = qMax(1, args[i + 1].toInt());
        } else if (args[i] == u"--rounds"_s) {
            rounds = qMax(1, args[i + 1].toInt());
        } else if (args[i] == u"--sizes"_s) {
            sizes.clear();
            for (const QString &n : args[i + 1].split(u','))
                if (const int v = n.toInt(); v > 0 && v <= 64)
                    sizes << v;
        }
    }
    if (!sizes.contains(1))
        sizes.prepend(1);
    const int readers = *std::max_element(sizes.cbegin(), sizes.cend());
    const QString bin = app.applicationDirPath();
    const QString tlctl = bin + u"/tlctl"_s, tlemu = bin + u"/tlemu"_s;
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::exists(tlctl) || !QFile::exists(tlemu)) {
        std::fprintf(stderr, "needs tlctl and tlemu beside this program\n");
        return 1;
    }
    const QString folder = dir.filePath(u"by-id"_s);
    QDir().mkpath(folder);
    const QString settings = dir.filePath(u"in.xml"_s), light = dir.filePath(u"l8.scn"_s);
    QProcess::execute(tlctl, {u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, settings});
    QProcess::execute(tlctl, {u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, light});
    const QStringList common{u"station"_s, u"--settings"_s, settings,
                             u"--light"_s, u"8="_s + light, u"--watch-dir"_s,
                             folder,       u"--log"_s,      dir.filePath(u"inventory.csv"_s)};
    if (memoryReaders > 0)
        return Memory(tlctl, tlemu, common, folder, memoryReaders);

    std::vector<std::unique_ptr<QProcess>> emus;
    QStringList ports;
    for (int i = 0; i < readers; ++i) {
        auto emu = std::make_unique<QProcess>();
        emu->start(tlemu, {u"--model"_s, u"TL-5410"_s, u"--device-id"_s, u"BENCH%1"_s.arg(i, 11, 10, QChar(u'0'))});
        if (!emu->waitForStarted() || !emu->waitForReadyRead(10000)) {
            std::fprintf(stderr, "tlemu did not start\n");
            return 1;
        }
        ports << QString::fromUtf8(emu->readLine()).trimmed();
        emus.push_back(std::move(emu));
    }

    std::map<int, std::vector<double>> times;
    for (int r = 0; r < rounds; ++r) {
        for (const int n : std::as_const(sizes)) {
            const double t = Batch(tlctl, common, folder, ports.mid(0, n));
            if (t < 0)
                return 1;
            times[n].push_back(t);
            std::printf("round %d: %d readers %.2f s\n", r + 1, n, t);
            std::fflush(stdout);
        }
    }
    const double one = Median(times[1]);
    for (const int n : std::as_const(sizes))
        std::printf("median: %d readers %.2f s, ratio to one %.2f%s\n", n, Median(times[n]), Median(times[n]) / one,
                    n == 32 ? " (target at most 1.20)" : "");
    Unplug(folder);
    for (auto &emu : emus) {
        emu->terminate();
        emu->waitForFinished(5000);
    }
    return 0;
}
