// Provisioning four readers against provisioning one: tlctl provision against tlemu
// readers on pseudo-terminals, each byte paced at the 115200 baud wire rate.
//
//   bench_provision [--rounds N] [--readers N]
//
// Runs `tlctl provision` (found beside this program) with one reader and with all of them,
// alternately, N rounds each; prints every time, the medians and their ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Seconds one provision run took; negative when it failed.
double Provision(const QString &tlctl, const QStringList &args)
{
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(tlctl, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "tlctl failed:\n%s%s", p.readAllStandardOutput().constData(),
                     p.readAllStandardError().constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 3, readers = 4;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--rounds"_s)
            rounds = qMax(1, args[i + 1].toInt());
        else if (args[i] == u"--readers"_s)
            readers = qBound(2, args[i + 1].toInt(), 16);
    }
    const QString bin = app.applicationDirPath();
    const QString tlctl = bin + u"/tlctl"_s, tlemu = bin + u"/tlemu"_s;
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::exists(tlctl) || !QFile::exists(tlemu)) {
        std::fprintf(stderr, "needs tlctl and tlemu beside this program\n");
        return 1;
    }

    // Readers as they are: paced, with the usual restart time.
    std::vector<std::unique_ptr<QProcess>> emus;
    QStringList ports;
    for (int i = 0; i < readers; ++i) {
        const QString link = dir.filePath(u"reader%1"_s.arg(i));
        auto emu = std::make_unique<QProcess>();
        emu->start(tlemu, {u"--model"_s, u"TL-5410"_s, u"--link"_s, link});
        if (!emu->waitForStarted() || !emu->waitForReadyRead(10000)) {
            std::fprintf(stderr, "tlemu did not start\n");
            return 1;
        }
        emus.push_back(std::move(emu));
        ports << link;
    }
    const QString settings = dir.filePath(u"in.xml"_s), light = dir.filePath(u"l8.scn"_s);
    QProcess::execute(tlctl, {u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, settings});
    QProcess::execute(tlctl, {u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, light});
    const QStringList common{u"provision"_s, u"--settings"_s, settings, u"--light"_s, u"8="_s + light, u"--ports"_s};

    std::vector<double> one, all;
    for (int r = 0; r < rounds; ++r) {
        const double a = Provision(tlctl, common + QStringList{ports.first()});
        const double b = Provision(tlctl, common + QStringList{ports.join(u',')});
        if (a < 0 || b < 0)
            return 1;
        one.push_back(a);
        all.push_back(b);
        std::printf("round %d: 1 reader %.2f s, %d readers %.2f s\n", r + 1, a, readers, b);
        std::fflush(stdout);
    }
    const double m1 = Median(one), mAll = Median(all);
    std::printf("median: 1 reader %.2f s, %d readers %.2f s, ratio %.2f (target at most 1.30)\n", m1, readers, mAll,
                mAll / m1);
    for (auto &emu : emus) {
        emu->terminate();
        emu->waitForFinished(5000);
    }
    return 0;
}
