// tlctl station against tlemu readers on pseudo-terminals, plugged in and out as links
// appearing in and leaving a watched folder, the way /dev/serial/by-id behaves.
#include "clitext.h"
#include "pluggedreaders.h"
#include "testpart.h"
#include "texts.h"
#include "tlctlrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tl::test;

namespace {

// The run's tally as tlctl words it: done, failed, in progress (a figure left out stays "%3").
QString Tally(int done, int failed, int running = -1)
{
    const QString text = tl::cli::Tr(u"%1 done, %2 failed, %3 in progress"_s).arg(done).arg(failed);
    return running < 0 ? text : text.arg(running);
}

} // namespace

class TestTlctlStation : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    QString Settings, Light8;
    std::unique_ptr<TPluggedReaders> Readers;

    QString WatchDir() const { return Readers->WatchDir(); }
    QString TraceOf(const QString &id) const { return Readers->TraceOf(id); }
    // A reader with its own device identifier; returns the port it serves.
    QString StartReader(const QString &id, const QStringList &faults = {}) { return Readers->Start(id, faults); }
    void Plug(const QString &name, const QString &port) { QVERIFY(Readers->Plug(name, port)); }
    void Unplug(const QString &name) { QVERIFY(Readers->Unplug(name)); }
    int WritesTo(const QString &id) const { return Readers->WritesTo(id); }

    std::unique_ptr<QProcess> StartStation(const QStringList &extra)
    {
        auto p = std::make_unique<QProcess>();
        p->start(qEnvironmentVariable("TLCTL"),
                 QStringList{u"--timeout"_s, u"3"_s, u"station"_s, u"--settings"_s, Settings, u"--light"_s,
                             u"8="_s + Light8, u"--watch-dir"_s, WatchDir(), u"--json"_s} +
                     extra);
        return p;
    }
    // The station's next report line.
    static QJsonObject NextReport(QProcess &station, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!station.canReadLine() && !deadline.hasExpired() && station.state() == QProcess::Running)
            station.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        if (!station.canReadLine())
            return {};
        return QJsonDocument::fromJson(station.readLine()).object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The texts tlctl gives under the tests' Russian locale.
        tl::cli::SetTextLanguage(tl::TTextLanguage::Russian);
        QVERIFY(Dir.isValid());
        Readers = std::make_unique<TPluggedReaders>(Dir.path());
        QVERIFY(QDir(WatchDir()).exists());
        // The write journal and the default inventory stay inside the test's folder, for the
        // station and every other tlctl run here.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.filePath(u"data"_s)));
        Settings = Dir.filePath(u"in.xml"_s);
        QCOMPARE(Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, Settings}).Code, 0);
        Light8 = Dir.filePath(u"l8.scn"_s);
        QCOMPARE(Tlctl({u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, Light8}).Code, 0);
    }
    void init() { TL_SKIP_OTHER_PART(); }
    void cleanup() { Readers->Clear(); }

    // Nothing is watched and no reader touched unless the command line and the files are good.
    void refusedBeforeWatching_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("no settings file named") << QStringList{u"station"_s, u"--count"_s, u"1"_s} << 2;
        QTest::newRow("count not a number")
            << QStringList{u"station"_s, u"--settings"_s, u"IN"_s, u"--count"_s, u"many"_s} << 2;
        QTest::newRow("watch-dir a file")
            << QStringList{u"station"_s, u"--settings"_s, u"IN"_s, u"--watch-dir"_s, u"IN"_s} << 2;
        QTest::newRow("settings file missing")
            << QStringList{u"station"_s, u"--settings"_s, u"/nonexistent.xml"_s} << 1;
        QTest::newRow("inventory cannot be written")
            << QStringList{u"station"_s, u"--settings"_s, u"IN"_s, u"--log"_s, u"/proc/nope/inventory.csv"_s} << 1;
    }
    void refusedBeforeWatching()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const QString port = StartReader(u"EMU0000000000099"_s);
        Plug(u"ready"_s, port);
        args.replaceInStrings(u"IN"_s, Settings);
        args << u"--watch-dir"_s << WatchDir();
        const TRun r = Tlctl(args, 20000);
        QVERIFY2(r.Code == code, qPrintable(QString::number(r.Code) + u" "_s + r.Err));
        QVERIFY(!r.Err.isEmpty());
        QCOMPARE(r.Out, QString());
        QCOMPARE(WritesTo(u"EMU0000000000099"_s), 0);
        QFile trace(TraceOf(u"EMU0000000000099"_s));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        QVERIFY(!trace.readAll().contains(" IN "));
    }

    // Two readers written once each; one plugged in again and left alone; one cut off in
    // the middle of its write, reported failed, and written when it comes back; --count ends it.
    void batch()
    {
        const QString a = u"EMU00000000000A1"_s, b = u"EMU00000000000B2"_s, c = u"EMU00000000000C3"_s;
        const QString inventory = Dir.filePath(u"inventory.csv"_s);
        const QString portA = StartReader(a), portB = StartReader(b);
        // Answers the identity, the read and the first blocks of the write, then nothing.
        const QString portC = StartReader(c, {u"--stop-after"_s, u"55"_s});
        QVERIFY(!portA.isEmpty() && !portB.isEmpty() && !portC.isEmpty());
        Plug(u"usb-a"_s, portA); // there before the station starts
        auto station = StartStation({u"--count"_s, u"3"_s, u"--log"_s, inventory});
        QVERIFY(station->waitForStarted());
        Plug(u"usb-b"_s, portB);

        std::map<QString, QJsonObject> first;
        for (int i = 0; i < 2; ++i) {
            const QJsonObject r = NextReport(*station);
            QVERIFY2(r[u"ok"_s].toBool() && !r[u"alreadyDone"_s].toBool(), QJsonDocument(r).toJson().constData());
            first[r[u"deviceId"_s].toString()] = r;
        }
        QCOMPARE(first.count(a), size_t(1));
        QCOMPARE(first.count(b), size_t(1));
        QCOMPARE(first[a][u"port"_s].toString(), QDir(WatchDir()).filePath(u"usb-a"_s));
        QCOMPARE(first[a][u"type"_s].toString(), u"TL-5410"_s);
        QVERIFY(first[a][u"seconds"_s].toDouble() > 0);
        const int writesA = WritesTo(a);
        QVERIFY(writesA > 0);
        QVERIFY(first[a][u"written"_s].toArray().contains(u"light 8"_s));

        // Plugged in again under another name: identified, named as done, not written.
        Unplug(u"usb-a"_s);
        TPluggedReaders::WaitPastSettle();
        Plug(u"usb-a-again"_s, portA);
        const QJsonObject again = NextReport(*station);
        QCOMPARE(again[u"deviceId"_s].toString(), a);
        QVERIFY(again[u"ok"_s].toBool());
        QVERIFY(again[u"alreadyDone"_s].toBool());
        QVERIFY(again[u"written"_s].toArray().isEmpty());
        QCOMPARE(WritesTo(a), writesA);

        // Cut off half way through its write.
        Plug(u"usb-c"_s, portC);
        const QJsonObject cut = NextReport(*station);
        QCOMPARE(cut[u"deviceId"_s].toString(), c);
        QVERIFY2(!cut[u"ok"_s].toBool(), QJsonDocument(cut).toJson().constData());
        QVERIFY(!cut[u"error"_s].toString().isEmpty());
        // What it took before it fell silent: part of the write.
        QVERIFY(cut[u"written"_s].toArray().contains(u"options"_s));
        QVERIFY(!cut[u"written"_s].toArray().contains(u"light 8"_s));
        QVERIFY(WritesTo(c) > 0);
        QCOMPARE(station->state(), QProcess::Running); // two done, not three

        // The same reader back (a new emulator with its identifier): written again, whole.
        Unplug(u"usb-c"_s);
        const QString portC2 = StartReader(c);
        TPluggedReaders::WaitPastSettle();
        Plug(u"usb-c"_s, portC2);
        const QJsonObject back = NextReport(*station);
        QCOMPARE(back[u"deviceId"_s].toString(), c);
        QVERIFY2(back[u"ok"_s].toBool() && !back[u"alreadyDone"_s].toBool(), QJsonDocument(back).toJson().constData());

        // Three readers done: it ends by itself, and its last word on the failed one was ok.
        QVERIFY(station->waitForFinished(20000));
        QCOMPARE(station->exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(station->readAllStandardError());
        QVERIFY2(station->exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(Tally(3, 0, 0)), qPrintable(err));
        QVERIFY(station->readAllStandardOutput().isEmpty());

        // The inventory: a heading and one record per result, in order.
        QFile f(inventory);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].startsWith(u"time,port,device id,type,firmware,settings file,result"_s));
        QVERIFY2(lines[3].contains(u",already done,"_s), qPrintable(lines[3]));
        QVERIFY2(lines[4].contains(c + u",TL-5410,"_s) && lines[4].contains(u"failed: "_s), qPrintable(lines[4]));
        QVERIFY(lines[5].contains(c) && lines[5].contains(u",ok,"_s));
        QVERIFY2(lines[5].contains(u"options"_s), qPrintable(lines[5]));
    }

    // Done in this run, then cut off in a write by another program: the journal says so, and
    // the station writes it again when it comes back.
    void unfinishedSinceIsWrittenAgain()
    {
        const QString f = u"EMU00000000000F6"_s;
        auto station = StartStation({u"--log"_s, Dir.filePath(u"again.csv"_s)});
        QVERIFY(station->waitForStarted());
        Plug(u"usb-f"_s, StartReader(f));
        const QJsonObject done = NextReport(*station);
        QVERIFY2(done[u"ok"_s].toBool() && !done[u"alreadyDone"_s].toBool(), QJsonDocument(done).toJson().constData());
        Unplug(u"usb-f"_s);

        const TRun cut = Tlctl({u"--timeout"_s, u"3"_s, u"--port"_s, StartReader(f, {u"--stop-after"_s, u"55"_s}),
                                u"settings"_s, u"write"_s, Settings},
                               30000);
        QVERIFY2(cut.Code == 1, qPrintable(cut.Err));

        Plug(u"usb-f"_s, StartReader(f));
        const QJsonObject again = NextReport(*station);
        QCOMPARE(again[u"deviceId"_s].toString(), f);
        QVERIFY2(again[u"ok"_s].toBool() && !again[u"alreadyDone"_s].toBool(),
                 QJsonDocument(again).toJson().constData());
        QVERIFY(again[u"written"_s].toArray().contains(u"options"_s));
        station->terminate();
        QVERIFY(station->waitForFinished(20000));
        QCOMPARE(station->exitCode(), 0);
    }

    // A reader that tells no device identifier cannot be told from another: each plug is a
    // reader of its own, written, counted and journalled under its port.
    void readerWithoutDeviceId()
    {
        const QString inventory = Dir.filePath(u"noid.csv"_s);
        auto station = StartStation({u"--count"_s, u"2"_s, u"--log"_s, inventory});
        QVERIFY(station->waitForStarted());
        auto emu = std::make_unique<TTlemu>();
        const QString trace = Dir.filePath(u"trace-noid"_s);
        QFile::remove(trace);
        QVERIFY(emu->Start(FastTlemuSwitches() + QStringList{u"--no-device-id"_s, u"--trace"_s, trace}));
        const QString port = emu->Port();
        Readers->Keep(std::move(emu));

        Plug(u"usb-z"_s, port);
        const QJsonObject first = NextReport(*station);
        QVERIFY2(first[u"ok"_s].toBool() && !first[u"alreadyDone"_s].toBool(),
                 QJsonDocument(first).toJson().constData());
        QVERIFY(first[u"noDeviceId"_s].toBool());
        QCOMPARE(first[u"deviceId"_s].toString(), QString());
        QVERIFY(first[u"written"_s].toArray().contains(u"light 8"_s));
        QCOMPARE(station->state(), QProcess::Running); // one plug, one reader

        // Its write is journalled under the port it was written on, and finished.
        QDir journal(Dir.filePath(u"data/ZVB/tlconf/writes"_s));
        const QStringList records = journal.entryList({u"no%20device%20id*"_s}, QDir::Files);
        QCOMPARE(records.size(), 1);
        QFile record(journal.filePath(records.first()));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(record.readAll()).object();
        QVERIFY(o[u"finished"_s].toBool());
        QVERIFY2(o[u"deviceId"_s].toString().endsWith(QDir(WatchDir()).filePath(u"usb-z"_s)),
                 qPrintable(o[u"deviceId"_s].toString()));

        // Plugged in again: a reader of its own, written again; the second ends the batch.
        const int writes = TracedRequests(trace, 0x05);
        Unplug(u"usb-z"_s);
        TPluggedReaders::WaitPastSettle();
        Plug(u"usb-z"_s, port);
        const QJsonObject second = NextReport(*station);
        QVERIFY2(second[u"ok"_s].toBool() && second[u"noDeviceId"_s].toBool(),
                 QJsonDocument(second).toJson().constData());
        QVERIFY(TracedRequests(trace, 0x05) > writes);
        QVERIFY(station->waitForFinished(20000));
        const QString err = QString::fromUtf8(station->readAllStandardError());
        QVERIFY2(station->exitCode() == 0 && err.contains(TextHead(Tally(2, 0))), qPrintable(err));

        QFile f(inventory);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[1].contains(u",(no device id),"_s), qPrintable(lines[1]));
    }

    // SIGTERM while a reader is being written: it finishes, the summary follows, and the exit
    // code tells of the reader that failed before.
    void stopLetsWritesFinish()
    {
        const QString refusing = u"EMU00000000000D4"_s, slow = u"EMU00000000000E5"_s;
        const QString portD = StartReader(refusing, {u"--error"_s, u"03:83"_s});
        const QString portE = StartReader(slow, {u"--latency"_s, u"10"_s});
        auto station = StartStation({u"--log"_s, Dir.filePath(u"stop.csv"_s)});
        QVERIFY(station->waitForStarted());
        Plug(u"usb-d"_s, portD);
        const QJsonObject refused = NextReport(*station);
        QCOMPARE(refused[u"deviceId"_s].toString(), refusing);
        QVERIFY(!refused[u"ok"_s].toBool());

        Plug(u"usb-e"_s, portE);
        // Stopped once its write is under way.
        QTRY_VERIFY_WITH_TIMEOUT(WritesTo(slow) > 2, 20000);
        station->terminate();
        const QJsonObject finished = NextReport(*station);
        QCOMPARE(finished[u"deviceId"_s].toString(), slow);
        QVERIFY2(finished[u"ok"_s].toBool(), QJsonDocument(finished).toJson().constData());
        QVERIFY(station->waitForFinished(20000));
        QCOMPARE(station->exitStatus(), QProcess::NormalExit);
        QCOMPARE(station->exitCode(), 1);
        const QString err = QString::fromUtf8(station->readAllStandardError());
        QVERIFY2(
            err.contains(tl::cli::Tr(u"stopping; readers in progress: %1 (Ctrl+C again stops at once)"_s).arg(1)) &&
                err.contains(Tally(1, 1, 0)),
            qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestTlctlStation)
#include "tst_tlctl_station.moc"
